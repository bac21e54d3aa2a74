#!/bin/bash
# A data tree without the order sheet's picture: the game must fail where the player and
# a script can see it: an error box that shows its text and goes with Enter, a failure
# status, and the file's name on standard error.
set -u
game="$1"
tool="$(cd "$(dirname "$0")/../support" && pwd)/xwd-tool"
source "$(dirname "$0")/game-display.sh"

rm data/GameData/Bitmap/View/Order.bmp
# A box is shown only where someone may answer it, never under CI: this test answers it.
env -u CI -u PAVEK_NO_DIALOGS timeout 200 "$game" /skipmenu 2>stderr.txt &
pid=$!

# Windows of the game met before the text may be on their way.
box=$(await_box "Order.bmp" $pid)
if [ -z "$box" ]; then
    cat stderr.txt
    echo "no error box appeared (SDL's box needs the X core fonts of xfonts-base, see tools/packages.txt)"
    kill -KILL $pid 2>/dev/null
    exit 1
fi

# Its text is drawn in the upper part, light on a dark ground, above the OK button.
sleep 0.5
xwd -id "$box" -silent > box.xwd || { echo "no picture of the box"; kill -KILL $pid; exit 1; }
read -r width height < <(xdotool getwindowgeometry "$box" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
text=$(python3 "$tool" count box.xwd 0 0 "$width" $((height / 2)) 209 207 205 48)
[ -n "${PAVEK_BOX_PICTURE:-}" ] && python3 "$tool" png box.xwd "$PAVEK_BOX_PICTURE"
if [ "${text:-0}" -lt 200 ]; then
    echo "the box shows no text: $text light points in its upper half"; kill -KILL $pid; exit 1
fi

xdotool key --window "$box" Return
wait $pid
status=$?
cat stderr.txt
[ $status -ne 124 ] || { echo "the game did not end after Enter on the box"; exit 1; }
[ $status -eq 1 ] || { echo "the game failed with status $status, not 1"; exit 1; }
grep -q "Order.bmp" stderr.txt || { echo "standard error does not name the missing file"; exit 1; }
! grep -q "could not be shown" stderr.txt || { echo "the box reported a failure"; exit 1; }
echo "the failure showed its box ($text text points), Enter closed it, and the game ended with status 1"
