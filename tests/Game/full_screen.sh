#!/bin/bash
# Full screen and back, on a wide virtual screen: the settings switch the game to full
# screen, where the whole 640 x 480 picture shows scaled with black bars beside it and a
# click on a button's centre presses that button; switching back restores the window as it
# was, and clicks work there again. Then a run in full screen is ridden with the pointer
# held above the neutral point: its recording, played back headless by replay-run
# (PAVEK_REPLAY_RUN), must show the bike reaching 40 km/h, as it does in a window.
set -u
game="$1"
export XVFB_SCREEN=1280x800x24
replay="${PAVEK_REPLAY_RUN:-}"
command -v xprop >/dev/null || { echo "missing program: xprop (see tools/packages.txt)"; exit 1; }
[ -x "$replay" ] || { echo "missing program: replay-run (PAVEK_REPLAY_RUN names the built tests/Engine/replay-run)"; exit 1; }
source "$(dirname "$0")/game-display.sh"
tool="$(dirname "$0")/../support/xwd-tool"

fail() { echo "$1"; kill -KILL $pid 2>/dev/null; exit 1; }

# "R G B" of points of the screen (or of one window), one line each.
pixels() {
    local target="$1"; shift
    if [ "$target" = root ]; then xwd -silent -root > shot.xwd; else xwd -silent -id "$target" > shot.xwd; fi
    "$tool" pixel shot.xwd "$@"
}
is_paper() { local r g b; read -r r g b <<< "$1"; [ "$r" -gt 200 ] && [ "$g" -gt 200 ]; }
is_black() { local r g b; read -r r g b <<< "$1"; [ "$r" -lt 8 ] && [ "$g" -lt 8 ] && [ "$b" -lt 8 ]; }
# The settings screen's title bar, dark blue (20 20 50); a sheet fading in never looks so.
is_title() { local r g b; read -r r g b <<< "$1"; [ "$r" -lt 30 ] && [ "$g" -lt 30 ] && [ "$b" -ge 40 ] && [ "$b" -le 60 ]; }

# Full screen the picture is 1067 x 800 from x 106: the picture's point x y on the screen.
full_x() { echo $((106 + ($1 * 1067 + 533) / 640)); }
full_y() { echo $((($1 * 800 + 240) / 480)); }
click_full() { xdotool mousemove "$(full_x "$1")" "$(full_y "$2")" click 1 >/dev/null 2>&1; }

# Clicks (in picture points) until the game notes LINE, then waits for the test to pass on
# the probe point, as the screen fades in.
press_until() {
    local how="$1" x="$2" y="$3" target="$4" px="$5" py="$6" test="$7" line="$8"
    if [ "$how" = full ]; then
        await_progress "$line" "click_full $x $y" || return 1
    else
        await_progress "$line" "click $target $x $y" || return 1
    fi
    seen "$target" "$test" "$px" "$py"
}
# seen TARGET TEST X Y...: the test passes on every probe point within half a minute; the
# points' colours are left in p.
seen() {
    local target="$1" test="$2" point
    shift 2
    for _ in $(seq 1 60); do
        mapfile -t p <<< "$(pixels "$target" "$@")"
        local all=1
        for point in "${p[@]}"; do "$test" "$point" || all=0; done
        [ $all -eq 1 ] && return 0
        sleep 0.5
    done
    return 1
}

"$game" /skipmenu &
pid=$!
await_progress "screen order" || fail "no order sheet: the game did not note it"
window=$(await_window 640)
[ -n "$window" ] || fail "no order sheet"
before=$(xdotool getwindowgeometry "$window")

# Settings, then FULL on the display row once the screen has faded in, then OK.
press_until window 275 445 "$window" 10 10 is_title "screen settings" || fail "the settings button did not open the settings"
for _ in $(seq 1 10); do click "$window" 420 259; sleep 0.3; done
await_progress "screen order" 'click "$window" 200 440' || fail "OK on the settings did not lead back to the order sheet"
full=$(await_window 1280)
[ -n "$full" ] || fail "OK with FULL did not make the window fill the screen"

# The picture's corners where they belong, bars beside it.
seen root is_paper "$(full_x 2)" 2 "$(full_x 637)" 2 || fail "full screen: the sheet's top corners are not where they belong: ${p[*]}"
seen root is_black 100 400 1180 400 || fail "full screen: no black bars beside the picture: ${p[*]}"

# A click on the settings button's centre presses it; back to a window from there.
press_until full 275 445 root "$(full_x 10)" "$(full_y 10)" is_title "screen settings" || fail "full screen: the settings button did not work"
for _ in $(seq 1 10); do click_full 324 259; sleep 0.3; done
await_progress "screen order" 'click_full 200 440' || fail "OK on the full-screen settings did not lead back to the order sheet"
window=$(await_window 640)
[ -n "$window" ] || fail "OK with WIN did not bring the window back"
after=$(xdotool getwindowgeometry "$window")
[ "${before#*$'\n'}" = "${after#*$'\n'}" ] || fail "the window came back elsewhere: $before / $after"
# The sheet fades in anew with the new device.
seen "$window" is_paper 2 2 637 2 || fail "window: the sheet's top corners are not where they belong: ${p[*]}"
press_until window 275 445 "$window" 10 10 is_title "screen settings" || fail "window: the settings button did not work"

# Cancel (a right click, which the order sheet ignores), quit: a clean end.
await_progress "screen order" 'xdotool mousemove --window "$window" 300 300 click 3 >/dev/null 2>&1' ||
    fail "a right click did not cancel the settings"
await_progress "screen exit" 'click "$window" 570 440' || fail "quit did not end the game"
await_end
status=$?
[ $status -eq 0 ] || { echo "game exited with $status"; exit 1; }

# The ride, full screen from the start and recorded ("IgaMode=1" saves pavek.iga when the
# run is left). The neutral point is the picture's 320, 288; 80 points above it is full throttle.
sed -i "6s/.*/0/" data/UserData/Option.txt
printf 'IgaMode=1\r\n' >> pavek.ini
rm -f pavek.iga
"$game" /skipmenu &
pid=$!
await_progress "screen order" || fail "no full-screen order sheet: the game did not note it"
full=$(await_window 1280)
[ -n "$full" ] || fail "no full-screen order sheet"
# Made for full screen, the window asks the window system to keep it above the others.
xprop -id "$full" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE ||
    fail "the full-screen window is not kept above the others: $(xprop -id "$full" _NET_WM_STATE)"
# OK on the order sheet, the first bike on the bike select, until the run starts.
await_progress "run started" 'click_full 440 440; sleep 0.5; click_full 110 140' ||
    fail "choosing a bike did not start the game world"
# Held up for a while: the start scene, then the ride.
for _ in $(seq 1 40); do
    kill -0 $pid 2>/dev/null || fail "the game ended during the ride"
    xdotool mousemove "$(full_x 320)" "$(full_y 208)" >/dev/null 2>&1
    sleep 0.5
done
xdotool windowfocus --sync "$full" >/dev/null 2>&1
xdotool key Escape
await_progress "exit question" || fail "Escape did not ask whether to leave the ride"
xdotool key y
await_progress "screen order" || fail "leaving the ride did not lead back to the order sheet"
[ -s pavek.iga ] || fail "leaving the run saved no recording"
await_progress "screen exit" 'click_full 570 440' || fail "quit did not end the full-screen game"
await_end
status=$?
[ $status -eq 0 ] || { echo "game exited with $status after the ride"; exit 1; }

# Played back headless: the run's fastest speed, km/h (the sixth field of a traced step).
PAVEK_SOURCE_DIR="$PWD" "$replay" play pavek.iga trace.txt 2500 1 -1 || { echo "the recording did not play back"; exit 1; }
fastest=$(python3 -c '
import sys
print(int(max(float.fromhex(line.split()[5]) for line in open(sys.argv[1]) if line.strip())))' trace.txt)
[ "$fastest" -ge 40 ] || { echo "full screen: with the pointer held above the neutral point the bike reached only $fastest km/h"; exit 1; }
echo "full screen showed the whole picture, clicks worked both ways, the window came back as it was, and the bike rode full screen up to $fastest km/h"
