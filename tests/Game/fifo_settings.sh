#!/bin/bash
# The test build reads pavek.ini and appends to the ProgressLog file only when each is a
# regular file: a FIFO named for either must neither hold the start-up (no one writes to
# it, no one reads from it) nor keep SIGTERM from ending the game. The log says which
# setting went unread.
set -u
game="$1"
source "$(dirname "$0")/game-display.sh"
log="$(dirname "$game")/pavek.log"

# "ini": pavek.ini itself is a FIFO; "progress": a regular pavek.ini names a FIFO as the
# ProgressLog file.
failed=0
for case in ini progress; do
    rm -f pavek.ini fifo
    if [ $case = ini ]; then
        mkfifo pavek.ini
        named="$work/pavek.ini"
    else
        mkfifo fifo
        printf '[Debug]\r\nProgressLog=%s\r\n' "$work/fifo" > pavek.ini
        named="$work/fifo"
    fi
    logged=0
    [ -f "$log" ] && logged=$(stat -c %s "$log")
    "$game" /skipmenu 2>stderr.txt &
    pid=$!
    problems=""
    [ -n "$(await_window 640)" ] || problems+="$case: the game opened no window. "
    kill -TERM $pid
    # A sanitized game on a loaded machine may take a while to close.
    for _ in $(seq 1 600); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $pid 2>/dev/null; then
        problems+="$case: SIGTERM did not end the game. "
        kill -KILL $pid
    fi
    wait $pid
    status=$?
    [ $status -eq 0 ] || problems+="$case: the game ended with status $status, not 0. "
    # Other tests write to the same log meanwhile; a log that shrank was rotated.
    [ -f "$log" ] && [ "$(stat -c %s "$log")" -lt "$logged" ] && logged=0
    tail -c +$((logged + 1)) "$log" 2>/dev/null | grep -a -q -F "$named" ||
        problems+="$case: the log does not name $named. "
    if [ -n "$problems" ]; then
        cat stderr.txt
        echo "$problems"
        failed=1
    else
        echo "$case: the game started with a FIFO there, SIGTERM ended it, and the log named the FIFO"
    fi
done
exit $failed
