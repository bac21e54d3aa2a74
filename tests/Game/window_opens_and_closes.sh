#!/bin/bash
# Starts the game on a virtual display, checks that a window "Pavek" is shown, asks it
# to close as the desktop would, and expects a clean exit. Started from the desktop it
# shows the start menu (580 pixels wide); with "/skipmenu" the main window with the
# order sheet (640 pixels wide).
#
# The game runs in a copy of the data tree without save data, as in a fresh clone: it must
# make the save data with the defaults, and every file it writes must be one that git
# ignores in the clone, so that playing leaves the clone as it was.
set -u
game="$1"
source "$(dirname "$0")/game-display.sh"
command -v git >/dev/null || { echo "missing program: git (see tools/packages.txt)"; exit 1; }
clone="$(cd "$(dirname "$0")/../.." && pwd)"
marker=$(mktemp)
trap 'rm -rf "$work" "$marker"' EXIT

for run in "start-menu::580" "order:/skipmenu:640"; do
    IFS=: read -r screen arguments width <<< "$run"
    "$game" $arguments &
    pid=$!
    await_progress "screen $screen" || { echo "the game did not note its $screen ($arguments)"; kill -KILL $pid; exit 1; }
    window=$(await_window "$width")
    if [ -z "$window" ]; then
        echo "no visible window named Pavek $width pixels wide ($arguments)"; kill -KILL $pid; exit 1
    fi
    kill -TERM $pid
    await_end
    status=$?
    [ $status -eq 0 ] || { echo "game exited with $status ($arguments)"; exit 1; }
    [ -f data/UserData/UserData.txt ] && [ -f data/UserData/Option.txt ] || { echo "no save data"; exit 1; }
done
grep -q "^0$" data/UserData/UserData.txt || { echo "the save data does not hold the defaults"; exit 1; }
if git -C "$clone" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # Not progress.txt, which the game writes for the test.
    for file in $(find . -type f -newer "$marker" ! -name progress.txt | sed 's|^\./||'); do
        git -C "$clone" check-ignore -q "$file" || { echo "the game wrote $file, which git does not ignore"; exit 1; }
    done
fi
echo "window shown and closed cleanly"
