#!/bin/bash
# tools/bench --help and tools/fuzz --help print their usage and the names they take, a
# misspelt name is refused, and neither builds anything: set-up, CMake and the package tools
# are stand-ins here that fail and leave a mark when called.
set -u
root="$(cd "$(dirname "$0")/../.." && pwd)"
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
for program in cmake ninja dpkg apt-get clang++; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/called"\nexit 1\n' "$program" "$fake" > "$fake/$program"
    chmod +x "$fake/$program"
done

failed=0
# Each case: the script, then the names it must list (from the build's own lists).
check() {
    local script="$1"; shift
    for option in --help -h; do
        output=$(PATH="$fake:$PATH" "$root/tools/$script" "$option" 2>&1)
        status=$?
        [ $status -eq 0 ] || { echo "tools/$script $option: status $status"; echo "$output"; failed=1; }
        echo "$output" | grep -q "^Usage: tools/$script" || { echo "tools/$script $option: no usage line"; failed=1; }
        for name in "$@"; do
            echo "$output" | grep -qw -- "$name" || { echo "tools/$script $option: $name is not listed"; failed=1; }
        done
    done
}
# A name neither script knows: refused with the name, before anything is built.
refuse() {
    local script="$1" kind="$2"; shift 2
    output=$(PATH="$fake:$PATH" "$root/tools/$script" "$@" 2>&1)
    status=$?
    [ $status -ne 0 ] || { echo "tools/$script $*: status 0"; failed=1; }
    echo "$output" | grep -q "no $kind named nosuch" || { echo "tools/$script $*: not refused by name"; echo "$output"; failed=1; }
}
refuse bench benchmark nosuch
refuse fuzz "fuzz target" nosuch
refuse fuzz "fuzz target" --seeds-only nosuch 5
check bench $(sed -n 's/^pavek_bench(\([^ )]*\).*/\1/p' "$root"/bench/*/CMakeLists.txt)
check fuzz $(sed -n '/^set(PAVEK_FUZZ_TARGETS/,/)/p' "$root/fuzz/targets.cmake" | tr -d '()' | sed 's/set\|PAVEK_FUZZ_TARGETS//g')
if [ -s "$fake/called" ]; then
    echo "asking for help or a misspelt name built or installed:"; cat "$fake/called"; failed=1
fi
[ $failed -eq 0 ] && echo "both scripts print their usage and names, and refuse a misspelt name, without building"
exit $failed
