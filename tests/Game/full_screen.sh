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

# Clicks (in picture points) until the test passes on the probe point, as screens fade in.
press_until() {
    local how="$1" x="$2" y="$3" target="$4" px="$5" py="$6" test="$7"
    for _ in $(seq 1 30); do
        kill -0 $pid 2>/dev/null || fail "the game ended"
        if [ "$how" = full ]; then click_full "$x" "$y"; else click "$target" "$x" "$y"; fi
        sleep 1
        "$test" "$(pixels "$target" "$px" "$py")" && return 0
    done
    return 1
}

"$game" /skipmenu &
pid=$!
window=$(await_window 640)
[ -n "$window" ] || fail "no order sheet"
before=$(xdotool getwindowgeometry "$window")

# Settings, then FULL on the display row, then OK.
press_until window 275 445 "$window" 10 10 is_title || fail "the settings button did not open the settings"
for _ in $(seq 1 10); do click "$window" 420 259; sleep 0.3; done
full=""
for _ in $(seq 1 30); do
    click "$window" 200 440
    sleep 1
    full=$(find_window 1280) && break
done
[ -n "$full" ] || fail "OK with FULL did not make the window fill the screen"

# The picture's corners where they belong, bars beside it.
probe=$(pixels root "$(full_x 2)" 2 "$(full_x 637)" 2 100 400 1180 400)
for _ in $(seq 1 20); do
    mapfile -t p <<< "$probe"
    is_paper "${p[0]}" && is_paper "${p[1]}" && is_black "${p[2]}" && is_black "${p[3]}" && break
    sleep 0.5
    probe=$(pixels root "$(full_x 2)" 2 "$(full_x 637)" 2 100 400 1180 400)
done
is_paper "${p[0]}" && is_paper "${p[1]}" || fail "full screen: the sheet's top corners are not where they belong: ${p[*]}"
is_black "${p[2]}" && is_black "${p[3]}" || fail "full screen: no black bars beside the picture: ${p[*]}"

# A click on the settings button's centre presses it; back to a window from there.
press_until full 275 445 root "$(full_x 10)" "$(full_y 10)" is_title || fail "full screen: the settings button did not work"
for _ in $(seq 1 10); do click_full 324 259; sleep 0.3; done
window=""
for _ in $(seq 1 30); do
    click_full 200 440
    sleep 1
    window=$(find_window 640) && break
done
[ -n "$window" ] || fail "OK with WIN did not bring the window back"
after=$(xdotool getwindowgeometry "$window")
[ "${before#*$'\n'}" = "${after#*$'\n'}" ] || fail "the window came back elsewhere: $before / $after"
# The sheet fades in anew with the new device.
for _ in $(seq 1 20); do
    mapfile -t p <<< "$(pixels "$window" 2 2 637 2)"
    is_paper "${p[0]}" && is_paper "${p[1]}" && break
    sleep 0.5
done
is_paper "${p[0]}" && is_paper "${p[1]}" || fail "window: the sheet's top corners are not where they belong: ${p[*]}"
press_until window 275 445 "$window" 10 10 is_title || fail "window: the settings button did not work"

# Cancel (a right click, which the order sheet ignores), quit: a clean end.
for _ in $(seq 1 15); do
    kill -0 $pid 2>/dev/null || break
    xdotool mousemove --window "$window" 300 300 click 3 >/dev/null 2>&1
    sleep 1
    click "$window" 570 440 # order sheet: quit
    sleep 1
done
kill -0 $pid 2>/dev/null && fail "quit did not end the game"
wait $pid
status=$?
[ $status -eq 0 ] || { echo "game exited with $status"; exit 1; }

# The ride, full screen from the start and recorded ("IgaMode=1" saves pavek.iga when the
# run is left). The neutral point is the picture's 320, 288; 80 points above it is full throttle.
sed -i "6s/.*/0/" data/UserData/Option.txt
printf '[Debug]\r\nIgaMode=1\r\n' > pavek.ini
rm -f pavek.iga
"$game" /skipmenu &
pid=$!
full=$(await_window 1280)
[ -n "$full" ] || fail "no full-screen order sheet"
# Made for full screen, the window asks the window system to keep it above the others.
xprop -id "$full" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE ||
    fail "the full-screen window is not kept above the others: $(xprop -id "$full" _NET_WM_STATE)"
pointer() { eval "$(xdotool getmouselocation --shell 2>/dev/null)"; echo "$X $Y"; }
# OK on the order sheet, the first bike on the bike select, until the run takes the pointer
# away from the bike's slot to put it on the neutral point.
started=""
for _ in $(seq 1 60); do
    kill -0 $pid 2>/dev/null || fail "the game ended before the run"
    click_full 440 440
    sleep 0.5
    click_full 110 140
    slot=$(pointer)
    for _ in $(seq 1 10); do
        sleep 0.2
        [ "$(pointer)" != "$slot" ] && { started=1; break; }
    done
    [ -n "$started" ] && break
done
[ -n "$started" ] || fail "choosing a bike did not start the game world"
# Held up for a while: the start scene, then the ride.
for _ in $(seq 1 40); do
    kill -0 $pid 2>/dev/null || fail "the game ended during the ride"
    xdotool mousemove "$(full_x 320)" "$(full_y 208)" >/dev/null 2>&1
    sleep 0.5
done
xdotool windowfocus --sync "$full" >/dev/null 2>&1
xdotool key Escape
sleep 0.5
xdotool key y
for _ in $(seq 1 30); do
    [ -s pavek.iga ] && break
    sleep 0.5
done
[ -s pavek.iga ] || fail "leaving the run saved no recording"
for _ in $(seq 1 20); do
    kill -0 $pid 2>/dev/null || break
    click_full 570 440 # order sheet: quit
    sleep 1
done
kill -0 $pid 2>/dev/null && fail "quit did not end the full-screen game"
wait $pid
status=$?
[ $status -eq 0 ] || { echo "game exited with $status after the ride"; exit 1; }

# Played back headless: the run's fastest speed, km/h (the sixth field of a traced step).
PAVEK_SOURCE_DIR="$PWD" "$replay" play pavek.iga trace.txt 2500 1 -1 || { echo "the recording did not play back"; exit 1; }
fastest=$(python3 -c '
import sys
print(int(max(float.fromhex(line.split()[5]) for line in open(sys.argv[1]) if line.strip())))' trace.txt)
[ "$fastest" -ge 40 ] || { echo "full screen: with the pointer held above the neutral point the bike reached only $fastest km/h"; exit 1; }
echo "full screen showed the whole picture, clicks worked both ways, the window came back as it was, and the bike rode full screen up to $fastest km/h"
