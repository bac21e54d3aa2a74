#!/bin/bash
# Plays the game with the mouse on a virtual display: start on the start menu, which
# brings up the main window with the order sheet; there the configuration button, then
# OK on the configuration (which writes the option file), then quit, after which the
# game ends by itself with a clean exit.
set -u
game="$1"
source "$(dirname "$0")/game-display.sh"

fail() { echo "$1"; kill -KILL $pid 2>/dev/null; exit 1; }

"$game" &
pid=$!
await_progress "screen start-menu" || fail "no start menu: the game did not note it"
menu=$(await_window 580)
[ -n "$menu" ] || fail "no start menu"
await_progress "screen order" 'click "$menu" 400 385' || fail "start on the start menu did not bring up the order sheet"
window=$(await_window 640)
[ -n "$window" ] || fail "start on the start menu did not bring up the main window"

# Screens ignore clicks while they fade in or out, so each click is repeated until the
# next screen begins. One point is the configuration button of the order sheet and the OK
# button of the configuration screen.
options=data/UserData/Option.txt
touch -d 2000-01-01 "$options"
await_progress "screen settings" 'click "$window" 240 440' || fail "the configuration button did not open the configuration"
await_progress "screen order" 'click "$window" 240 440' || fail "OK on the configuration did not lead back to the order sheet"
[ -n "$(find "$options" -newermt 2001-01-01)" ] || fail "OK on the configuration did not save the options"

# Back on the order sheet: quit.
await_progress "screen exit" 'click "$window" 550 440' || fail "quit did not end the game"
await_end
status=$?
[ $status -eq 0 ] || { echo "game exited with $status"; exit 1; }
echo "configuration saved and quit ended the game"
