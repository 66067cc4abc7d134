#!/bin/sh
# Runs one GoogleTest program of the Windows build under Wine in the build folder's Wine prefix, in a
# fresh working folder. SCRATCH, when given, is emptied first: a folder the program's tests may fill
# through host-side parts (the ODBC driver's database files). wine-prefix.sh says when it is skipped.
# Usage: run-gtest.sh PREFIX_HOME TEST_EXE [SCRATCH] [GTEST_ARGS...]
set -u
prefix_home=$1
exe=$2
shift 2
if [ $# -gt 0 ]; then
    rm -rf "$1" && mkdir -p "$1"
    shift
fi
. "$(dirname "$0")/wine-prefix.sh"
# Where the kernel has no 32-bit support, qemu-i386 runs the 32-bit loader; it ends Wine's processes at
# some thread starts and server calls ("qemu: uncaught target signal 11", "wine client error"), at places
# that change from run to run and with any code, and then Wine's debugger hangs. A test program there
# says nothing of the module, so it is skipped with the reason; the export table check and the host
# test, which start no threads of their own, still run.
if [ "$through_qemu" -eq 1 ]; then
    skip "$(basename "$exe"): the kernel cannot run 32-bit programs, and under qemu-i386 Wine's processes end at random thread starts and server calls"
fi

work=$(mktemp -d)
cd "$work" || exit 1
start=$(now)
run 840 "$wine" "$exe" --gtest_color=no "$@" >"$work/output.txt" 2>&1
rc=$?
tr -d '\r' <"$work/output.txt" >"$work/clean.txt"
cat "$work/clean.txt"
echo "$(basename "$exe") ran in $(($(now) - start)) s"
# Passed: GoogleTest's summary came and names no failed test, whether Wine's exit status came through
# or not (see wine-prefix.sh).
passed=$(grep -cE '^\[  PASSED  \] [0-9]+ tests?\.' "$work/clean.txt")
failed=$(grep -cE '^\[  FAILED  \] ' "$work/clean.txt")
cd / && rm -rf "$work"
if [ "$passed" -gt 0 ] && [ "$failed" -eq 0 ]; then
    [ $rc -eq 0 ] || echo "(Wine's exit status $rc after the summary: the process was ended after it finished)"
    exit 0
fi
[ $rc -eq 124 ] && fail "$(basename "$exe") did not finish within 840 s"
[ "$passed" -gt 0 ] || fail "$(basename "$exe") ended before its summary (exit status $rc)"
exit 1
