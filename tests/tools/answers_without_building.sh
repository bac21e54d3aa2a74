#!/bin/bash
# tools/bench --help and tools/fuzz --help print their usage and the names they take, a
# misspelt name or a stray word is refused, and neither builds anything: set-up, CMake and the package tools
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
# A name neither script knows, or a word it does not take: refused, naming the word, before
# anything is built. Each case: the script, the text the refusal must hold, then the arguments.
refuse() {
    local script="$1" expected="$2"; shift 2
    output=$(PATH="$fake:$PATH" "$root/tools/$script" "$@" 2>&1)
    status=$?
    [ $status -ne 0 ] || { echo "tools/$script $*: status 0"; failed=1; }
    echo "$output" | grep -qF -- "$expected" || { echo "tools/$script $*: not refused with \"$expected\""; echo "$output"; failed=1; }
}
refuse bench "no benchmark named nosuch" nosuch
refuse bench "unexpected extra" world extra
refuse fuzz "no fuzz target named nosuch" nosuch
refuse fuzz "no fuzz target named nosuch" --seeds-only nosuch 5
refuse fuzz "unexpected world" 10 world
refuse fuzz "unexpected extra" world 10 extra
refuse fuzz "not soon" world soon
refuse fuzz "from 1 to 86400, not 99999999999999999999" world 99999999999999999999
refuse fuzz "from 1 to 86400, not 86401" world 86401
refuse fuzz "from 1 to 86400, not 0" world 0
check bench $(sed -n 's/^pavek_bench(\([^ )]*\).*/\1/p' "$root"/bench/*/CMakeLists.txt)
check fuzz $(sed -n '/^set(PAVEK_FUZZ_TARGETS/,/)/p' "$root/fuzz/targets.cmake" | tr -d '()' | sed 's/set\|PAVEK_FUZZ_TARGETS//g')
if [ -s "$fake/called" ]; then
    echo "asking for help or a misspelt name built or installed:"; cat "$fake/called"; failed=1
fi
[ $failed -eq 0 ] && echo "both scripts print their usage and names, and refuse a misspelt name, without building"
exit $failed
