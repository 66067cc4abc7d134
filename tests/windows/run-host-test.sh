#!/bin/sh
# Runs the Windows host test under Wine in the build folder's Wine prefix, making the prefix on the first
# run (wine-prefix.sh says when it is skipped instead).
# Usage: run-host-test.sh PROBE_EXE HOST_TEST_EXE DLL
set -u
probe=$1
host=$2
dll=$3
prefix_home=$(dirname "$dll")
. "$(dirname "$0")/wine-prefix.sh"

start=$(now)
out=$(run 120 "$wine" "$probe" 2>&1)
case "$out" in
*"32-bit Windows program ran"*) ;;
*)
    printf '%s\n' "$out" | tail -5
    skip "Wine cannot start a 32-bit Windows program on this machine"
    ;;
esac
echo "Wine starts a 32-bit program in $(($(now) - start)) s"

work=$(mktemp -d)
cd "$work" || exit 1
start=$(now)
run 300 "$wine" "$host" "$dll" "$(printf 'Z:%s' "$work" | tr / '\\')" >"$work/output.txt" 2>&1
rc=$?
cat "$work/output.txt"
echo "The host test ran in $(($(now) - start)) s"
# Passed: its last line counts checks and no failure, whether Wine's exit status came through or not.
summary=$(tr -d '\r' <"$work/output.txt" | grep -E '^[0-9]+ passed, [0-9]+ failed$' | tail -n1)
cd / && rm -rf "$work"
case "$summary" in
[1-9]*" passed, 0 failed")
    [ $rc -eq 0 ] || echo "(Wine's exit status $rc after the last line: the process was ended after it finished)"
    exit 0
    ;;
esac
[ $rc -eq 124 ] && fail "the host test did not finish within 300 s"
[ -n "$summary" ] || fail "the host test ended before it printed its result (exit status $rc)"
exit 1
