#!/bin/bash
# A start refused for a damaged course shows its error box. A request to end while the box
# waits (SIGTERM from a service manager, SIGINT from Ctrl+C, SIGHUP from a logout) ends the
# game at once with its failure status, 1; SIGKILL ends it too. Either way no box and no
# process of the game's is left behind.
set -u
game="$1"
source "$(dirname "$0")/game-display.sh"
for program in pgrep ps; do
    command -v "$program" >/dev/null || { echo "missing program: $program (see tools/packages.txt)"; exit 1; }
done

rm -f data/UserData/Option.txt
printf '50 ( ) ( 410 ) ( 0. 0. 0. 0 0. 0. -1000. 0 0. 0. -2000. 0 0. 0. -3000. 0 ) -1 -1\n' \
    > data/GameData/Course/Course01.txt

# Whether the process has ended: gone, or a zombie its new parent has yet to reap.
ended() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 0
    [[ "$state" == Z* ]]
}

failed=0
# Each case: the signal and the status the game must end with.
for case in TERM:1 INT:1 HUP:1 KILL:137; do
    signal=${case%%:*} expected=${case#*:}
    # A box is shown only where someone may answer it, never under CI: this test answers it.
    env -u CI -u PAVEK_NO_DIALOGS "$game" /skipmenu 2>stderr.txt &
    pid=$!
    box=$(await_box Course01.txt $pid)
    if [ -z "$box" ]; then
        echo "SIG$signal: no error box appeared"; cat stderr.txt
        kill -KILL $pid 2>/dev/null; wait $pid 2>/dev/null
        failed=1; continue
    fi
    children=$(pgrep -P $pid | xargs)
    kill -$signal $pid
    # Ten seconds is far beyond "at once", and far short of anybody answering the box.
    for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $pid 2>/dev/null; then
        echo "SIG$signal: the game was still waiting on its box 10 s later"
        kill -KILL $pid 2>/dev/null
        failed=1
    fi
    wait $pid
    status=$?
    [ $status -eq "$expected" ] || { echo "SIG$signal: the game ended with status $status, not $expected"; failed=1; }
    for _ in $(seq 1 50); do
        left=""
        for child in $children; do ended "$child" || left="$left $child"; done
        [ -z "$left" ] && [ -z "$(find_box)" ] && break
        sleep 0.1
    done
    if [ -n "$left" ]; then
        echo "SIG$signal: the game's processes$left outlived it:"; ps -o pid,stat,args -p "${left# }"
        kill -KILL $left 2>/dev/null
        failed=1
    fi
    [ -n "$(find_box)" ] && { echo "SIG$signal: the box stayed on the screen"; failed=1; }
done
[ $failed -eq 0 ] && echo "every way the game ended took its box with it"
exit $failed
