#!/bin/bash
# Data files far larger than the game's own: a 64 GiB (sparse) scenario list and a course of
# a few bytes describing a road 200,000 km long. The start-up must refuse each with a failure
# status and the file's name on standard error, neither running out of memory nor aborting.
set -u
game="$1"
source "$(dirname "$0")/game-display.sh"

# No message box to wait for: the report is read from the error output. Should the game ever
# again try to take what such a file asks for, a sanitized build stops at 4 GB instead of
# taking the machine's memory.
export PAVEK_NO_DIALOGS=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:rss_limit_mb=4096"
cp -r data pristine
for case in Scenario.txt Course01.txt; do
    rm -rf data && cp -r pristine data
    if [ $case = Scenario.txt ]; then
        truncate -s 64G data/GameData/Scenario.txt
    else
        printf '50 ( ) ( 410 ) ( 0. 0. 0. 0 0. 0. 100000000. 0 0. 0. 200000000. 0 ) -1 -1\n' \
            > data/GameData/Course/Course01.txt
    fi
    timeout 120 "$game" /skipmenu 2>stderr.txt
    status=$?
    cat stderr.txt
    [ $status -ne 124 ] || { echo "the game did not end ($case)"; exit 1; }
    [ $status -eq 1 ] || { echo "the game ended with status $status, not 1 ($case)"; exit 1; }
    grep -q "$case" stderr.txt || { echo "standard error does not name $case"; exit 1; }
    ! grep -q "Sanitizer\|runtime error" stderr.txt || { echo "a sanitizer stopped the game ($case)"; exit 1; }
    echo "$case: refused with status 1, naming the file"
done
