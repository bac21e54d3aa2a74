#!/bin/bash
# Plays the game with the mouse on a virtual display: start on the start menu, which
# brings up the main window with the order sheet; there the configuration button, then
# OK on the configuration (which writes the option file), then quit, after which the
# game ends by itself with a clean exit.
set -u
game="$1"
source "$(dirname "$0")/game-display.sh"

"$game" &
pid=$!
menu=$(await_window 580)
[ -n "$menu" ] || { echo "no start menu"; kill -KILL $pid; exit 1; }
window=""
for _ in $(seq 1 100); do
    click "$menu" 400 385 # start
    window=$(find_window 640) && break
    sleep 0.3
done
[ -n "$window" ] || { echo "start on the start menu did not bring up the main window"; kill -KILL $pid; exit 1; }

# Screens ignore clicks while they fade in or out, so each click is repeated until it
# shows. One point is the configuration button of the order sheet and the OK button of
# the configuration screen.
options=data/UserData/Option.txt
touch -d 2000-01-01 "$options"
saved=0
for _ in $(seq 1 30); do
    click "$window" 240 440
    sleep 1
    if [ -n "$(find "$options" -newermt 2001-01-01)" ]; then saved=1; break; fi
done
[ $saved -eq 1 ] || { echo "OK on the configuration did not save the options"; kill -KILL $pid; exit 1; }

# Back on the order sheet: quit.
for _ in $(seq 1 15); do
    kill -0 $pid 2>/dev/null || break
    click "$window" 550 440 # order sheet: quit
    sleep 1
done
if kill -0 $pid 2>/dev/null; then echo "quit did not end the game"; kill -KILL $pid; exit 1; fi
wait $pid
status=$?
[ $status -eq 0 ] || { echo "game exited with $status"; exit 1; }
echo "configuration saved and quit ended the game"
