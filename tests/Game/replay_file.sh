#!/bin/bash
# Playback mode with a replay file that is missing or cut short: choosing a bike starts the
# game world, which cannot read "pavek.iga"; the window's exception hook reports the file
# by name and the game ends with a failure status, without a crash.
set -u
game="$1"
source "$(dirname "$0")/game-display.sh"

# No message box to wait for: the report is read from the error output.
export PAVEK_NO_DIALOGS=1
printf 'IgaMode=2\r\n' >> pavek.ini

for case in missing truncated; do
    rm -f pavek.iga
    # A seed and the escape of a 32-bit count that announces far more samples than follow.
    [ $case = truncated ] && printf '\1\0\0\0\377\377\377\377\0\0' > pavek.iga
    "$game" /skipmenu 2> errors.txt &
    pid=$!
    await_progress "screen order" || { echo "no order sheet: the game did not note it ($case)"; kill -KILL $pid; exit 1; }
    window=$(await_window 640)
    [ -n "$window" ] || { echo "no order sheet ($case)"; kill -KILL $pid; exit 1; }
    # Screens ignore clicks while they fade: OK on the order sheet and the first bike are
    # repeated until the game ends, however long a loaded machine takes to get there.
    while kill -0 $pid 2>/dev/null; do
        click "$window" 440 440
        sleep 0.5
        click "$window" 110 140
        sleep 0.5
    done
    wait $pid
    status=$?
    cat errors.txt
    [ $status -ne 0 ] && [ $status -lt 128 ] || { echo "exit status $status ($case)"; exit 1; }
    grep -q 'pavek\.iga' errors.txt || { echo "the report does not name pavek.iga ($case)"; exit 1; }
    grep -q 'ERROR: AddressSanitizer\|runtime error' errors.txt && { echo "sanitizer report ($case)"; exit 1; }
done
exit 0
