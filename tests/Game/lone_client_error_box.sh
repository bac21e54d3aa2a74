#!/bin/bash
# On an X server that resets when its last client leaves, with the game its only client, a
# start refused for a damaged file must show its box on that display every time, and
# neither standard error nor the game's log may blame the display, which was fine. Twenty
# starts for each file: a game that lets its connection go before the box loses the box,
# or blames the display, now and then, not always.
set -u
game="$1"
export XVFB_RESET=1
source "$(dirname "$0")/game-display.sh"
log="$(dirname "$game")/pavek.log"

# Each case damages one file, which standard error must then name:
# "course": laid against z, refused once the game holds its display;
# "options": cut short, refused before the game has opened any display.
damage() {
    case $1 in
    course)
        rm -f data/UserData/Option.txt
        printf '50 ( ) ( 410 ) ( 0. 0. 0. 0 0. 0. -1000. 0 0. 0. -2000. 0 0. 0. -3000. 0 ) -1 -1\n' \
            > data/GameData/Course/Course01.txt
        named=Course01.txt ;;
    options)
        mkdir -p data/UserData
        printf '1\n' > data/UserData/Option.txt
        named=Option.txt ;;
    esac
}
# Only a display cause naming this test's own display counts: other tests share the log.
blamed="no display could be opened (DISPLAY=$DISPLAY)"

rounds=20
failed=0
for case in course options; do
    shown=0
    for round in $(seq 1 $rounds); do
        damage $case
        logged=0
        [ -f "$log" ] && logged=$(stat -c %s "$log")
        # A box is shown only where someone may answer it, never under CI: this test answers it.
        env -u CI -u PAVEK_NO_DIALOGS timeout 60 "$game" /skipmenu 2>stderr.txt &
        pid=$!
        # No client of the test's own touches the display before the game writes its
        # failure: the game stays the server's only client until its box is due.
        box=$(await_box "$named" $pid)
        if [ -n "$box" ]; then
            shown=$((shown + 1))
            xdotool key --window "$box" Return 2>/dev/null
        else
            echo "$case, start $round: no error box appeared"
            failed=1
        fi
        # Never left waiting on a box no one found.
        for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
        kill -KILL $pid 2>/dev/null
        wait $pid
        status=$?
        [ $status -eq 1 ] || { echo "$case, start $round: the game ended with status $status, not 1"; failed=1; }
        grep -q "$named" stderr.txt || { echo "$case, start $round: standard error does not name $named"; failed=1; }
        if grep -q "no display could be opened\|could not be shown" stderr.txt; then
            echo "$case, start $round: standard error blames the display:"; cat stderr.txt; failed=1
        fi
        # Other tests write to the same log meanwhile; a log that shrank was rotated.
        [ -f "$log" ] && [ "$(stat -c %s "$log")" -lt "$logged" ] && logged=0
        if tail -c +$((logged + 1)) "$log" 2>/dev/null | grep -a -q -F "$blamed"; then
            echo "$case, start $round: the log blames the display"; failed=1
        fi
    done
    echo "$case: $shown of $rounds refused starts showed their box"
done
exit $failed
