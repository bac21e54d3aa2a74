#!/bin/bash
# Starts the game on a virtual display, checks that its window "Pavek" is shown (the
# main window shows only once the start menu has been passed, so this is the order
# screen), asks it to close as the desktop would, and expects a clean exit. Runs once
# as started from the desktop and once with "/skipmenu".
set -u
game="$1"
if [ "${2:-}" != "--on-display" ]; then
    unset SDL_VIDEODRIVER
    exec timeout 240 "$(dirname "$0")/../support/with-xvfb" "$0" "$game" --on-display
fi

# The game writes its save data into the data tree: run on a copy.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r data "$work/data"
cd "$work"

for arguments in "" "/skipmenu"; do
    "$game" $arguments &
    pid=$!
    # Start-up digests the whole data tree: give a sanitizer build on a busy machine time.
    for _ in $(seq 1 600); do
        xdotool search --onlyvisible --name '^Pavek$' >/dev/null 2>&1 && break
        sleep 0.1
    done
    if ! xdotool search --onlyvisible --name '^Pavek$' >/dev/null 2>&1; then
        echo "no visible window named Pavek ($arguments)"; kill -KILL $pid; exit 1
    fi
    kill -TERM $pid
    for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $pid 2>/dev/null; then echo "game did not close ($arguments)"; kill -KILL $pid; exit 1; fi
    wait $pid
    status=$?
    [ $status -eq 0 ] || { echo "game exited with $status ($arguments)"; exit 1; }
    [ -f data/UserData/UserData.txt ] && [ -f data/UserData/Option.txt ] || { echo "no save data"; exit 1; }
done
echo "window shown and closed cleanly"
