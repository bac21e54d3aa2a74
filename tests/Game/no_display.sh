#!/bin/bash
# Started where no display answers, the game must end at once with a failure status and
# say that no display could be opened, instead of running unseen: on the first line of
# standard error, the one a user reads, and in the game's log. Libraries that complain on
# the way (about XDG_RUNTIME_DIR, say) complain into the log, not to the user.
set -u
game="$1"
log="$(dirname "$game")/pavek.log"
for program in timeout grep head tail stat; do
    command -v "$program" >/dev/null || { echo "missing program: $program (see tools/packages.txt)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r data "$work/data"
cd "$work"

failed=0
# Each case: a name, the game's arguments, then the environment changes it starts with.
run() {
    local name="$1" arguments="$2"
    shift 2
    local logged=0
    [ -f "$log" ] && logged=$(stat -c %s "$log")
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u CI -u PAVEK_NO_DIALOGS -u XDG_RUNTIME_DIR "$@" \
        timeout 120 "$game" $arguments 2>stderr.txt
    status=$?
    echo "--- $name: status $status"
    cat stderr.txt
    # Other tests write to the same log meanwhile; a log that shrank was rotated.
    [ -f "$log" ] && [ "$(stat -c %s "$log")" -lt "$logged" ] && logged=0
    if ! tail -c +$((logged + 1)) "$log" 2>/dev/null | grep -q "no display could be opened"; then
        echo "$name: the log does not say that no display could be opened"; failed=1
    fi
    if ! head -n 1 stderr.txt | grep -q "no display could be opened"; then
        echo "$name: the first line on standard error does not say that no display could be opened"; failed=1
    fi
    if grep -q "XDG_RUNTIME_DIR" stderr.txt; then
        echo "$name: a library's complaint about XDG_RUNTIME_DIR reached standard error"; failed=1
    fi
    if [ $status -eq 124 ]; then
        echo "$name: the game ran without a display until it was killed"; failed=1
    elif [ $status -ne 1 ]; then
        echo "$name: the game ended with status $status, not 1"; failed=1
    fi
    if ! grep -q "no display could be opened" stderr.txt; then
        echo "$name: standard error does not say that no display could be opened"; failed=1
    fi
}

run "no DISPLAY" ""
run "no DISPLAY, skipping the menu" /skipmenu
# No X server listens on the last display number.
run "a dead DISPLAY" /skipmenu DISPLAY=:65535
run "x11 asked for without a display" /skipmenu SDL_VIDEODRIVER=x11
grep -q "DirectX8がインストールされていません" stderr.txt ||
    { echo "x11 asked for without a display: the message box's own text is gone"; failed=1; }
[ $failed -eq 0 ] && echo "each start without a display ended with status 1 and said why"
exit $failed
