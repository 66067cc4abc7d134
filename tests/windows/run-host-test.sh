#!/bin/sh
# Runs the host test under Wine when Wine can run a 32-bit program here; otherwise the test is skipped
# (exit 77) with the reason.
# Usage: run-host-test.sh PROBE_EXE HOST_TEST_EXE DLL
set -u
wine=$(command -v wine || true)
if [ -z "$wine" ]; then
    echo "SKIPPED: wine is not installed"
    exit 77
fi
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$(dirname "$2")/wineprefix}"
if ! out=$(timeout 120 "$wine" "$1" 2>&1); then
    echo "SKIPPED: wine cannot run a 32-bit Windows program on this machine:"
    printf '%s\n' "$out" | tail -3
    exit 77
fi
work=$(mktemp -d)
cd "$work" || exit 1
timeout 600 "$wine" "$2" "$3" "$work"
rc=$?
cd / && rm -rf "$work"
exit $rc
