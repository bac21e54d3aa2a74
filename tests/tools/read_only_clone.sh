#!/bin/bash
# tools/play, tools/test, tools/bench and tools/fuzz in a clone nobody may write to say so in one line, and
# set up nothing: the package tools and CMake are stand-ins that leave a mark when called. Root
# writes anywhere, so as root the scripts run as nobody.
set -u
root="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
mkdir "$work/fake" "$work/clone"
for program in cmake ninja dpkg apt-get localedef; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/called"\nexit 1\n' "$program" "$work" > "$work/fake/$program"
    chmod +x "$work/fake/$program"
done
cp -r "$root/tools" "$root/bench" "$root/fuzz" "$root/CMakePresets.json" "$work/clone/"
chmod -R a-w "$work/clone"
chmod 777 "$work"
chmod 755 "$work/fake"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "missing program: setpriv (util-linux, see tools/packages.txt)"; exit 1; }
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

failed=0
for script in play test bench fuzz; do
    output=$(cd /tmp && "${as_user[@]}" env PATH="$work/fake:$PATH" "$work/clone/tools/$script" 2>&1)
    status=$?
    [ $status -ne 0 ] || { echo "tools/$script: status 0"; failed=1; }
    lines=$(printf '%s\n' "$output" | grep -c .)
    if [ "$lines" -ne 1 ] || ! printf '%s' "$output" | grep -q "must be writable"; then
        echo "tools/$script in a read-only clone said:"; printf '%s\n' "$output"; failed=1
    fi
done
if [ -s "$work/called" ]; then
    echo "a read-only clone was set up:"; cat "$work/called"; failed=1
fi
[ $failed -eq 0 ] && echo "a read-only clone is named in one line, and nothing is set up"
exit $failed
