#!/bin/bash
# Plays the order sheet (past the start menu with "/skipmenu") with the mouse on a virtual display: the configuration button,
# then OK there (which writes the option file), then quit, after which the game ends
# by itself with a clean exit.
set -u
game="$1"
if [ "${2:-}" != "--on-display" ]; then
    unset SDL_VIDEODRIVER
    exec timeout 240 "$(dirname "$0")/../support/with-xvfb" "$0" "$game" --on-display
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r data "$work/data"
cd "$work"

# The visible window "Pavek" of the given width, if there is one now.
find_window() {
    for candidate in $(xdotool search --onlyvisible --name '^Pavek$' 2>/dev/null); do
        if xdotool getwindowgeometry "$candidate" 2>/dev/null | grep -q "Geometry: $1x"; then
            echo "$candidate"; return 0
        fi
    done
    return 1
}

"$game" /skipmenu &
pid=$!
window=""
# Start-up digests the whole data tree: give a sanitizer build on a busy machine time.
for _ in $(seq 1 600); do
    window=$(find_window 640) && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no main window named Pavek"; kill -KILL $pid; exit 1; }

# Screens ignore clicks while they fade in or out, so each click is repeated until it
# shows. One point is the configuration button of the order sheet and the OK button of
# the configuration screen.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1 >/dev/null 2>&1; }
options=data/UserData/Option.txt
touch -d 2000-01-01 "$options"
saved=0
for _ in $(seq 1 30); do
    click 240 440
    sleep 1
    if [ -n "$(find "$options" -newermt 2001-01-01)" ]; then saved=1; break; fi
done
[ $saved -eq 1 ] || { echo "OK on the configuration did not save the options"; kill -KILL $pid; exit 1; }

# Back on the order sheet: quit.
for _ in $(seq 1 15); do
    kill -0 $pid 2>/dev/null || break
    click 550 440 # order sheet: quit
    sleep 1
done
if kill -0 $pid 2>/dev/null; then echo "quit did not end the game"; kill -KILL $pid; exit 1; fi
wait $pid
status=$?
[ $status -eq 0 ] || { echo "game exited with $status"; exit 1; }
echo "configuration saved and quit ended the game"
