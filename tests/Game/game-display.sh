# Sourced by the whole-game tests, with game="$1" set: re-runs the calling script on a
# virtual display of its own, then works in a copy of the data tree without the player's
# save data (the game writes its own there), has the game note its progress, and offers
# the helpers below.
for program in Xvfb xdotool xwd md5sum python3 timeout grep tail cut; do
    command -v "$program" >/dev/null || { echo "missing program: $program (see tools/packages.txt)"; exit 1; }
done
# A game that has hung is one that notes no progress (below) for longer than its slowest step
# takes on a loaded machine; that is how a test finds a hang, however slowly the game goes. At a
# load of 45 on 8 cores the longest wait between two notes was 32 s (a run idled until its 30 s
# ran out). The whole test is bounded too, far beyond any slow run (the longest took 190 s
# there), against a game that goes on for ever.
stall=120
runaway=1200
if [ "${2:-}" != "--on-display" ]; then
    unset SDL_VIDEODRIVER
    exec timeout $runaway "$(dirname "$0")/../support/with-xvfb" "$0" "$game" --on-display
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r data "$work/data"
# The player's save data stays behind: every run starts from the defaults, whatever was played.
rm -rf "$work/data/UserData"
cd "$work"

# The test build notes a line in progress.txt as each screen and each stage of a run begins
# ("screen order", "run started", "start scene over", "exit question"...): scripts wait on those, not on the
# clock, and look at the pictures for what is seen. Scripts add their own switches below.
printf '[Debug]\r\nProgressLog=%s\r\n' "$work/progress.txt" > pavek.ini
: > progress.txt
noted=0
# await_progress LINE [ACTION]: repeats ACTION (a click, say: screens ignore input while they
# fade) until the game ($pid) has noted LINE after the lines awaited before. False when the
# game ended first, or when it noted nothing at all for $stall seconds: it has hung.
await_progress() {
    local line="$1" action="${2:-}" at lines seen since=$SECONDS
    seen=$(wc -l < progress.txt)
    for (( ; ; )); do
        at=$(tail -n +$((noted + 1)) progress.txt | grep -n -x -m 1 -F -e "$line" | cut -d: -f1)
        if [ -n "$at" ]; then
            noted=$((noted + at))
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        lines=$(wc -l < progress.txt)
        if [ "$lines" -ne "$seen" ]; then
            seen=$lines
            since=$SECONDS
        elif ((SECONDS - since >= stall)); then
            echo "waiting for \"$line\", the game noted nothing for $stall s: it has hung"
            return 1
        fi
        [ -n "$action" ] && eval "$action"
        sleep 0.5
    done
}

# await_end: once the game ($pid) has ended, its exit status. A game still running $stall
# seconds on has hung: it is killed, and the status is that of the kill.
await_end() {
    local since=$SECONDS
    while kill -0 "$pid" 2>/dev/null && ((SECONDS - since < stall)); do sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        echo "the game had not ended $stall s on: it has hung"
        kill -KILL "$pid"
    fi
    wait "$pid"
}

# The visible top-level windows titled "Pavek". Each title is read as a window manager
# reads it: the game's locale may give it a text type that a name search passes over.
pavek_windows() {
    local candidate
    for candidate in $(xdotool search --maxdepth 1 --onlyvisible '' 2>/dev/null); do
        [ "$(xdotool getwindowname "$candidate" 2>/dev/null)" = Pavek ] && echo "$candidate"
    done
}

# The visible window "Pavek" of the given width, if there is one now.
find_window() {
    local candidate
    for candidate in $(pavek_windows); do
        if xdotool getwindowgeometry "$candidate" 2>/dev/null | grep -q "Geometry: $1x"; then
            echo "$candidate"; return 0
        fi
    done
    return 1
}

# The window of the given width once it shows, which the window system may take a while to
# tell on a busy machine: wanted once the game has noted the screen. Empty when none came.
await_window() {
    local found=""
    for _ in $(seq 1 600); do
        found=$(find_window "$1") && break
        sleep 0.1
    done
    echo "$found"
}

# The error box: a visible window "Pavek" that is not the 640-pixel main window.
find_box() {
    local candidate
    for candidate in $(pavek_windows); do
        xdotool getwindowgeometry "$candidate" 2>/dev/null | grep -q "Geometry: 640x" && continue
        echo "$candidate"
        return 0
    done
    return 1
}

# await_box TEXT PID: the error box of the game PID once TEXT is on stderr.txt (the text goes
# there just before the box opens); empty when the game ends or a minute passes without one.
await_box() {
    local box
    for _ in $(seq 1 600); do
        grep -q -- "$1" stderr.txt && box=$(find_box) && { echo "$box"; return 0; }
        kill -0 "$2" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

click() { xdotool mousemove --window "$1" "$2" "$3" click 1 >/dev/null 2>&1; }
