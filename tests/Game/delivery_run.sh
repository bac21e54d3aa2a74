#!/bin/bash
# Plays into a delivery on a virtual display: with "/skipmenu" the order sheet comes up
# at once; OK on it, then the first bike on the bike-select screen. The game world then
# takes the mouse (it puts the cursor at its centre) and keeps drawing new frames for a
# few seconds; leaving it through its exit question leads back to the order sheet and
# into a second run, during which a SIGTERM ends the game with a clean exit.
set -u
game="$1"
source "$(dirname "$0")/game-display.sh"
tool="$(dirname "$0")/../support/xwd-tool"

# The cursor relative to the window's top left corner, as "x y".
cursor_in() {
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)"
    local left=$X top=$Y
    eval "$(xdotool getmouselocation --shell 2>/dev/null)"
    echo "$((X - left)) $((Y - top))"
}

frame() { xwd -silent -id "$1" 2>/dev/null | md5sum | cut -d' ' -f1; }

fail() { echo "$1"; kill -KILL $pid 2>/dev/null; exit 1; }

"$game" /skipmenu &
pid=$!
await_progress "screen order" || fail "no order sheet: the game did not note it"
window=$(await_window 640)
[ -n "$window" ] || fail "no order sheet"

# Whether the bike select shows: its grey in the top left corner.
bike_select_shows() {
    xwd -silent -id "$window" > shot.xwd 2>/dev/null && [ "$("$tool" count shot.xwd 0 0 40 40 59 59 59 24)" -ge 300 ]
}
# Screens ignore clicks while they fade, so the clicks are repeated until the next screen
# begins: OK on the order sheet, then the first bike's slot while the bike select shows
# (a click once the world is made would move the cursor it placed). The world's input
# device puts the cursor at half the width and 60 per cent of the height.
start_run() {
    await_progress "screen bike-select" 'click "$window" 440 440' || fail "$1"
    await_progress "screen game" 'bike_select_shows && click "$window" 110 140' || fail "$1"
    [ "$(cursor_in "$window")" = "320 288" ] ||
        fail "the game world did not put the cursor at its centre: $(cursor_in "$window")"
    await_progress "run started" || fail "$1"
}
start_run "choosing a bike did not start the game world"

# The run goes on: the window stays and its picture keeps changing, a few times a second
# or, for the sanitized game on a loaded machine, every other second.
previous=$(frame "$window")
changes=0
for _ in $(seq 1 60); do
    sleep 0.5
    kill -0 $pid 2>/dev/null || fail "the game ended during the run"
    find_window 640 >/dev/null || fail "the window went away during the run"
    current=$(frame "$window")
    [ "$current" != "$previous" ] && changes=$((changes + 1))
    previous=$current
    [ $changes -ge 3 ] && break
done
[ $changes -ge 3 ] || fail "the game world drew no new frames ($changes changes)"

# Escape asks whether to leave the run and "Y" confirms: back on the order sheet, the
# next run starts the same way.
xdotool mousemove --window "$window" 110 140 >/dev/null 2>&1
xdotool windowfocus --sync "$window" >/dev/null 2>&1
xdotool key Escape
await_progress "exit question" || fail "Escape did not ask whether to leave the run"
xdotool key y
await_progress "screen order" || fail "leaving the run did not lead back to the order sheet"
start_run "leaving the run did not lead into a new run"
sleep 2

kill -TERM $pid
await_end
status=$?
[ $status -eq 0 ] || { echo "game exited with $status"; exit 1; }
echo "the run started from the bike select, drew its frames, was left for a second run and closed cleanly"
