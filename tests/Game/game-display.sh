# Sourced by the whole-game tests, with game="$1" set: re-runs the calling script on a
# virtual display of its own, then works in a copy of the data tree without the player's
# save data (the game writes its own there) and offers the window helpers below.
for program in Xvfb xdotool xwd md5sum python3 timeout; do
    command -v "$program" >/dev/null || { echo "missing program: $program (see tools/packages.txt)"; exit 1; }
done
if [ "${2:-}" != "--on-display" ]; then
    unset SDL_VIDEODRIVER
    exec timeout 240 "$(dirname "$0")/../support/with-xvfb" "$0" "$game" --on-display
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r data "$work/data"
# The player's save data stays behind: every run starts from the defaults, whatever was played.
rm -rf "$work/data/UserData"
cd "$work"

# The visible window "Pavek" of the given width, if there is one now.
find_window() {
    for candidate in $(xdotool search --onlyvisible --name '^Pavek$' 2>/dev/null); do
        if xdotool getwindowgeometry "$candidate" 2>/dev/null | grep -q "Geometry: $1x"; then
            echo "$candidate"; return 0
        fi
    done
    return 1
}

# The window of the given width once it shows; start-up digests the whole data tree, so a
# sanitizer build on a busy machine gets a minute. Empty when none came.
await_window() {
    local found=""
    for _ in $(seq 1 600); do
        found=$(find_window "$1") && break
        sleep 0.1
    done
    echo "$found"
}

click() { xdotool mousemove --window "$1" "$2" "$3" click 1 >/dev/null 2>&1; }
