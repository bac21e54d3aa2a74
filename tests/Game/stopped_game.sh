#!/bin/bash
# The whole-game tests tell a hung game from a slow one by its progress: a game stopped
# (SIGSTOP) on its order sheet makes a test waiting on its next screen fail once it has noted
# nothing for the stall bound, saying so, rather than at a wall clock a busy machine reaches
# first or never.
set -u
game="$1"
source "$(dirname "$0")/game-display.sh"

fail() { echo "$1"; kill -CONT $pid 2>/dev/null; kill -KILL $pid 2>/dev/null; exit 1; }

"$game" /skipmenu &
pid=$!
await_progress "screen order" || fail "no order sheet: the game did not note it"
kill -STOP $pid
started=$SECONDS
said=$(await_progress "screen settings") && fail "a stopped game noted its settings screen"
waited=$((SECONDS - started))
echo "$said" | grep -q "it has hung" || fail "the wait for a stopped game ended without finding it hung: $said"
# A few rounds of the wait's polling beyond the bound, however busy the machine.
((waited >= stall && waited <= stall + 30)) || fail "the wait for a stopped game ended after $waited s, not $stall"
kill -CONT $pid
kill -TERM $pid
await_end
status=$?
[ $status -eq 0 ] || { echo "the game, continued, ended with status $status, not 0"; exit 1; }
echo "a stopped game was found hung after $waited s without progress"
