#!/bin/bash
# A data tree without the order sheet's picture: the game must fail where the player and
# a script can see it, with a failure status and the file's name on standard error.
set -u
game="$1"
source "$(dirname "$0")/game-display.sh"

rm data/GameData/Bitmap/View/Order.bmp
timeout 200 "$game" /skipmenu 2>stderr.txt
status=$?
cat stderr.txt
[ $status -ne 124 ] || { echo "the game did not end"; exit 1; }
[ $status -ne 0 ] || { echo "the game failed with status 0"; exit 1; }
grep -q "Order.bmp" stderr.txt || { echo "standard error does not name the missing file"; exit 1; }
echo "the failure ended the game with status $status and named the file"
