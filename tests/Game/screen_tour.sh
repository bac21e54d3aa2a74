#!/bin/bash
# Visits the screens as a player would and keeps a picture of each, in the window or full
# screen (PAVEK_TOUR_MODE window or full) and in one of two parts (PAVEK_TOUR_PART):
#   menus: start menu, order sheet, records, settings, bike select, a run, the exit
#          question, and the delivery result of a run whose time ran out;
#   goal:  a run flat out on the shortest road a course may have, its delivery result,
#          the ranking screen with its keyboard, and the ending;
#   wreck: a run into parked cars on a bike that the first knock wrecks, and its result;
#          then a signal 60 m ahead, on course 1 by day and on course 3 by night;
#   roadside: a run flat out past a speed trap, its arrest, then a railroad crossing
#          whose gates come down before the standing bike.
# Each picture goes to PAVEK_TOUR/<mode>-<screen>.png; each screen counts as reached when
# the game has noted it, the window's picture changed and a probe of that screen matches.
set -u
game="$1"
export XVFB_SCREEN=1280x800x24
source "$(dirname "$0")/game-display.sh"
here="$(dirname "$0")"
tool="$here/../support/xwd-tool"
mode="${PAVEK_TOUR_MODE:?window or full}"
label="$mode"
part="${PAVEK_TOUR_PART:?menus, goal, wreck or roadside}"
out="${PAVEK_TOUR:?folder for the pictures}"
mkdir -p "$out"

fail() { echo "$1"; [ -n "${pid:-}" ] && kill -KILL $pid 2>/dev/null; exit 1; }

# The data: one order, soon over or on a short road; ranking offered; full screen or not.
if [ "$part" = goal ]; then
    "$here/short-orders" data 180 short || fail "could not shorten the orders"
elif [ "$part" = wreck ]; then
    "$here/short-orders" data 180 wall || fail "could not shorten the orders"
elif [ "$part" = roadside ]; then
    "$here/short-orders" data 180 roadside || fail "could not shorten the orders"
else
    # Long enough that the exit question comes up before the time runs out on a loaded
    # machine, where the sanitized game may draw a frame a second.
    "$here/short-orders" data 30 || fail "could not shorten the orders"
fi
mkdir -p data/UserData
printf '9\n1\n1\n1.\n1.\n%d\n1\n""\n' "$([ "$mode" = full ] && echo 0 || echo 1)" > data/UserData/Option.txt

# Picture points to window points: full screen the 640 x 480 picture is 1067 x 800 from x 106.
mx() { if [ "$mode" = full ]; then echo $((106 + (2 * $1 + 1) * 1067 / 1280)); else echo "$1"; fi; }
my() { if [ "$mode" = full ]; then echo $(((2 * $1 + 1) * 800 / 960)); else echo "$1"; fi; }
ms() { if [ "$mode" = full ]; then echo $(($1 * 1067 / 640)); else echo "$1"; fi; }
at() { xdotool mousemove --window "$window" "$(mx "$1")" "$(my "$2")" >/dev/null 2>&1; }
press() { at "$1" "$2"; xdotool click "${3:-1}" >/dev/null 2>&1; }
key() { xdotool key "$1" >/dev/null 2>&1; } # the game's window has the focus

last=""
grab() { xwd -silent -id "$1" > shot.xwd 2>/dev/null; }
# How many points of the picture's rectangle are near the colour.
count() { "$tool" count shot.xwd "$(mx "$1")" "$(my "$2")" "$(ms "$3")" "$(ms "$4")" "$5" "$6" "$7" "${8:-24}"; }

# shows MIN X Y W H R G B: the window shows the colour there now. Clicks that lead on
# are given only while the screen they belong to still shows, lest they press a button of
# the next one.
shows() { grab "$window" && [ "$(count "$2" "$3" "$4" "$5" "$6" "$7" "$8")" -ge "$1" ]; }

# reached NAME LINE MIN X Y W H R G B [ACTION]: repeats ACTION (a click, say: screens ignore
# input while they fade) until the game has noted LINE, then until at least MIN points of the
# rectangle have the colour and the picture differs from the last screen's; then keeps the
# picture. LINE "-" for what the game does not note (a message within a run): ACTION goes on.
reached() {
    local name="$1" line="$2" min="$3" x="$4" y="$5" w="$6" h="$7" r="$8" g="$9" b="${10}" action="${11:-}"
    if [ "$line" != - ]; then
        await_progress "$line" "$action" || fail "did not reach $name: the game did not note \"$line\""
        action=""
    fi
    # Up to a minute: what the screen shows fades in, and on a loaded machine the sanitized game
    # takes that long to ride into what a message within the run tells.
    for _ in $(seq 1 85); do
        kill -0 $pid 2>/dev/null || fail "the game ended before $name"
        [ -n "$action" ] && eval "$action"
        sleep 0.7
        grab "$window" || continue
        local sum
        sum=$(md5sum < shot.xwd)
        local found
        found=$(count "$x" "$y" "$w" "$h" "$r" "$g" "$b")
        # MIN "<N": fewer than N such points (the last screen's colour is gone).
        if [ "${min:0:1}" = "<" ]; then [ "$found" -lt "${min:1}" ]; else [ "$found" -ge "$min" ]; fi
        if [ $? -eq 0 ] && [ "$sum" != "$last" ]; then
            last="$sum"
            "$tool" png shot.xwd "$out/$label-$name.png"
            echo "reached $name"
            return 0
        fi
    done
    "$tool" png shot.xwd "$out/$label-$name-missed.png"
    fail "did not reach $name"
}

# The run, once the game has noted its first step. Clicks the first bike while the select
# shows, then leaves the pointer in the middle: a pointer left up and left rides the bike
# into whatever stands there, and a run may end before it is seen. POINT: where the pointer
# is left, 320 240 unless given.
reached_run() {
    local point="${1:-320 240}"
    await_progress "run started" "shows 300 0 0 40 40 59 59 59 && press 110 140; at $point" ||
        fail "did not reach run: the game did not note its first step"
    at $point
    grab "$window" || fail "no picture of the run"
    last=$(md5sum < shot.xwd)
    "$tool" png shot.xwd "$out/$label-run.png"
    echo "reached run"
}

# The main window, once the game has noted its order sheet (ACTION repeated until then),
# which reached order then looks at.
main_window() {
    await_progress "screen order" "${1:-}" || fail "no order sheet: the game did not note it"
    local width=640
    [ "$mode" = full ] && width=1280
    window=$(await_window "$width")
    [ -n "$window" ] || fail "no main window $width wide"
}

# From the order sheet: leaving the run (Escape, then y) and quitting.
leave_run() {
    key Escape
    await_progress "exit question" || fail "Escape did not ask whether to leave the run"
    key y
}
quit() {
    await_progress "screen exit" 'press 570 445' || fail "quit did not end the game" # order sheet: quit
    await_end
    local status=$?
    [ $status -eq 0 ] || fail "the game exited with $status"
    pid=""
}

# signal_ride COURSE LIGHT day|night: a fresh data tree whose one order rides the course (by
# night with the night order's sky and light) with a traffic light 60 m ahead of the start,
# a little further out than the courses' own lights, so that its head stands beside the cursor
# range's ladder as the rider at the kerb sees it; the picture once its lit lamp shows.
signal_ride() {
    rm -rf data/GameData && cp -r "$here/../../data/GameData" data/GameData || fail "no fresh data tree"
    python3 - "$1" "$2" "$3" <<'EOF' || fail "could not place the signal"
import sys
course, light, time = sys.argv[1:]
def rewrite(path, change):
    with open(path, encoding='cp932') as f:
        text = f.read()
    with open(path, 'w', encoding='cp932', newline='') as f:
        f.write(change(text))
def place(text):
    # The roadside objects follow the list of course points.
    lines = text.split('\n')
    end = next(i for i, line in enumerate(lines) if line.strip() == ')')
    return '\n'.join(lines[:end + 1] + ['%s  260.  -13.  0' % light] + lines[end + 1:])
rewrite('data/GameData/Course/Course%02d.txt' % int(course), place)
def night(text):
    orders = text.split('# ---- ')
    lines = orders[1].split('\n')
    for key in ('# コース番号', '"Sky_', '# ライト'):
        wanted = next(line for line in orders[3].split('\n') if key in line)
        lines = [wanted if key in line else line for line in lines]
    orders[1] = '\n'.join(lines)
    return '# ---- '.join(orders)
if time == 'night':
    rewrite('data/GameData/Scenario.txt', night)
EOF
    "$here/short-orders" data 60 || fail "could not shorten the orders"
    "$game" /skipmenu &
    pid=$!
    main_window
    reached order - 300 0 0 20 20 $PAPER
    reached bike-select "screen bike-select" 300 0 0 40 40 59 59 59 'press 450 445'
    # The first bike, the pointer at the neutral point (the bike stands), Enter past the start.
    reached_run "320 288"
    reached "signal-course$1-$3" - 4 250 180 80 60 42 255 205 'at 320 288; key Return'
    leave_run
    quit
}

# Colours of our pictures.
PAPER="246 240 222"
TITLE="20 20 50"

if [ "$part" = menus ]; then
    "$game" &
    pid=$!
    await_progress "screen start-menu" || fail "no start menu: the game did not note it"
    menu=$(await_window 580)
    [ -n "$menu" ] || fail "no start menu"
    window="$menu"
    mode=window # the menu is a window in either mode
    reached start-menu - 400 0 0 40 40 212 208 200
    mode="$label"
    main_window 'xdotool mousemove --window "$menu" 400 385 click 1'

    reached order - 300 0 0 20 20 $PAPER
    reached records "screen records" 300 0 0 40 40 $TITLE 'press 95 445'
    reached order "screen order" 300 0 0 20 20 $PAPER 'press 300 300 3'
    reached settings "screen settings" 300 0 0 40 40 $TITLE 'press 275 445'
    reached order "screen order" 300 0 0 20 20 $PAPER 'press 300 300 3'
    reached bike-select "screen bike-select" 300 0 0 40 40 59 59 59 'press 450 445'
    reached_run
    # The exit question: its yellow text in the middle, then No. Escape once the start scene
    # has faded in (the question holds the fade where it is), and only once: a second
    # Escape would take the question away again.
    await_progress "start scene over" || fail "the start scene did not end"
    key Escape
    reached exit-question "exit question" 20 250 215 160 25 255 255 50
    key n
    # Idle until the time runs out: the failed stamp (red) on the sheet.
    reached result-time-over "screen delivery-result" 200 280 120 200 50 200 30 30
    reached order "screen order" 300 0 0 20 20 $PAPER 'shows 200 280 120 200 50 200 30 30 && press 330 445'
    quit
elif [ "$part" = wreck ]; then
    "$game" /skipmenu &
    pid=$!
    main_window
    reached order - 300 0 0 20 20 $PAPER
    reached bike-select "screen bike-select" 300 0 0 40 40 59 59 59 'press 450 445'
    reached_run
    # Full throttle (the pointer above the middle), steering left into the parked cars and
    # what stands beside the road: the wrecked bike's reason (red) beside the failed stamp.
    reached result-wrecked "screen delivery-result" 300 40 120 220 50 200 30 30 'at 200 200'
    reached order "screen order" 300 0 0 20 20 $PAPER 'shows 200 280 120 200 50 200 30 30 && press 330 445'
    quit
    signal_ride 1 501 day
    signal_ride 3 503 night
elif [ "$part" = roadside ]; then
    "$game" /skipmenu &
    pid=$!
    main_window
    reached order - 300 0 0 20 20 $PAPER
    reached bike-select "screen bike-select" 300 0 0 40 40 59 59 59 'press 450 445'
    reached_run
    # Flat out (the pointer above the middle) past the speed trap 40 m on until the policeman
    # stops the bike; then the pointer back in the middle, so that the bike stands where it
    # was stopped, a few metres before the railroad crossing, once the stop is over. The
    # arrest's message (pink) runs across the middle meanwhile.
    await_progress "arrest" 'at 320 200' || fail "riding past the speed trap did not get the bike stopped"
    at 320 288
    reached speed-trap-arrest - 300 0 200 640 80 255 43 162
    # The crossing's train comes round every 40 s: the lowered bar (yellow and black) lies
    # below the eye over the lanes right of the bike.
    reached crossing-gates-down - 800 330 256 300 24 205 173 21
    # Escape and y leave the run for the order sheet.
    leave_run
    reached order "screen order" 300 0 0 20 20 $PAPER
    quit
else
    "$game" /skipmenu &
    pid=$!
    main_window
    reached order - 300 0 0 20 20 $PAPER
    reached bike-select "screen bike-select" 300 0 0 40 40 59 59 59 'press 450 445'
    reached_run
    # Flat out (the pointer above the middle) the 100 m to the goal.
    reached result-goal "screen delivery-result" 200 280 120 200 50 40 140 60 'at 320 200'
    reached ranking "screen ranking" 300 0 0 40 40 $TITLE 'shows 300 0 0 20 20 $PAPER && press 330 445'
    # The name box opens the keyboard over the ranking (the ranking's title stays beside it).
    press 100 300
    reached keyboard - 300 0 0 40 40 $TITLE
    key Escape
    sleep 1
    # Skip: the last order is done, so the ending follows.
    reached ending "screen ending" 100 140 0 360 60 255 255 255 'shows 300 200 60 40 20 $PAPER && press 380 445'
    reached order "screen order" 300 0 0 20 20 $PAPER 'shows 100 140 0 360 60 255 255 255 && press 320 240'
    quit
fi
echo "every screen of the $part part reached in the $mode"
