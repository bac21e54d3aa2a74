#!/bin/bash
# Starts the game on a virtual display, checks that its window "Pavek" is shown,
# asks it to close as the desktop would, and expects a clean exit.
set -u
game="$1"
if [ "${2:-}" != "--on-display" ]; then
    unset SDL_VIDEODRIVER
    exec timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$game" --on-display
fi

"$game" &
pid=$!
for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name '^Pavek$' >/dev/null 2>&1 && break
    sleep 0.1
done
if ! xdotool search --onlyvisible --name '^Pavek$' >/dev/null 2>&1; then
    echo "no visible window named Pavek"; kill -KILL $pid; exit 1
fi
kill -TERM $pid
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then echo "game did not close"; kill -KILL $pid; exit 1; fi
wait $pid
status=$?
[ $status -eq 0 ] || { echo "game exited with $status"; exit 1; }
echo "window shown and closed cleanly"
