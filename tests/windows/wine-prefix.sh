# Sourced by the scripts that run Windows programs under Wine: checks that Wine's 32-bit loader runs (by
# the kernel or through qemu-i386), makes the build folder's Wine prefix on the first run (updates it after
# a Wine update), and gives skip, fail, now and run. WINEPREFIX defaults to "wineprefix" in $prefix_home.
# Skips (exit 77), with the reason, only where Wine cannot run a 32-bit program at all: no Wine, or a
# kernel without 32-bit support where binfmt_misc cannot hand 32-bit programs to qemu-i386 (a restricted
# container). scripts/setup installs and registers what this needs.
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$(cd "$prefix_home" && pwd)/wineprefix}"
loader32=/usr/lib/wine/wine
binfmt=/proc/sys/fs/binfmt_misc

skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAILED: $*"
    exit 1
}
now() { date +%s; }
# Runs a Wine command with a time limit; a command that overruns takes the prefix's wineserver with it.
run() {
    limit=$1
    shift
    timeout "$limit" "$@"
    rc=$?
    if [ $rc -eq 124 ]; then
        echo "timed out after $limit s: $*"
        wineserver -k 2>/dev/null
    fi
    timeout 60 wineserver -w
    return $rc
}

# 1 where the 32-bit loader runs through qemu-i386 rather than the kernel.
through_qemu=0

wine=$(command -v wine || true)
[ -n "$wine" ] || skip "wine is not installed (scripts/setup installs it)"

# The 32-bit loader: run by the kernel, or through qemu-i386 where the kernel has no 32-bit support.
if ! out=$("$loader32" --version 2>&1); then
    if [ ! -e "$binfmt/register" ]; then
        skip "the kernel cannot run 32-bit programs ($out) and binfmt_misc is not mounted here;" \
            "scripts/setup mounts it as root where the machine allows"
    fi
    entries=$(grep -ls '^interpreter .*qemu-i386' "$binfmt"/*)
    if [ -z "$entries" ]; then
        [ -w "$binfmt/register" ] || skip "the kernel cannot run 32-bit programs and binfmt_misc takes no new entries here"
        fail "the kernel cannot run 32-bit programs and qemu-i386 is not registered with binfmt_misc: run scripts/setup as root"
    fi
    for e in $entries; do
        [ "$(head -n1 "$e")" = enabled ] || fail "the binfmt_misc entry $e for qemu-i386 is disabled (echo 1 >$e)"
    done
    fail "$loader32 cannot run through qemu-i386: $out (scripts/setup installs qemu-user and the Wine packages)"
fi
if [ -n "$(grep -ls '^interpreter .*qemu-i386' "$binfmt"/* 2>/dev/null)" ]; then
    through_qemu=1
fi

# The prefix: a 64-bit (WoW64) one made by the native 64-bit loader, since a 32-bit prefix cannot be
# made under qemu. A prefix whose making was cut short is made anew; one made by an older Wine is
# updated by the 64-bit loader too, before a 32-bit program would start the update under qemu.
# Wine's exit statuses are not trusted here: the wineserver kills a process with SIGKILL when its Unix
# side has not exited a few milliseconds after its last thread ended, which a loaded machine (and qemu
# more so) often misses. What a command left behind, or printed, tells whether it did its work.
wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || wine64=$(command -v wine64 || true)
arch=win64
made=drive_c/windows/syswow64
if [ -z "$wine64" ]; then
    wine64=$wine  # a 32-bit Wine alone, on a kernel that runs it
    arch=win32
    made=drive_c/windows/system32
fi
# Only a prefix this script began is removed, never a folder that held something else before.
marker="$WINEPREFIX/.velmora-incomplete"
if [ -e "$marker" ]; then
    rm -rf "$WINEPREFIX"
fi
if [ ! -e "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix $WINEPREFIX"
    start=$(now)
    if [ ! -d "$WINEPREFIX" ] || [ -z "$(ls -A "$WINEPREFIX")" ]; then
        mkdir -p "$WINEPREFIX" && : >"$marker"
    fi
    out=$(export WINEARCH=$arch WINEDLLOVERRIDES="mscoree,mshtml="; run 300 "$wine64" wineboot -i 2>&1)
    if [ $? -eq 124 ] || [ ! -e "$WINEPREFIX/system.reg" ] || [ ! -d "$WINEPREFIX/$made" ]; then
        printf '%s\n' "$out" | tail -5
        skip "Wine cannot make a prefix on this machine"
    fi
    rm -f "$marker"
    echo "Made the Wine prefix in $(($(now) - start)) s"
else
    inf=/usr/share/wine/wine.inf
    stamp=$(tr -d " \r\n" <"$WINEPREFIX/.update-timestamp" 2>/dev/null)
    if [ -e "$inf" ] && [ "$stamp" != disable ] && [ "$stamp" != "$(stat -c %Y "$inf")" ]; then
        echo "Updating the Wine prefix $WINEPREFIX"
        (export WINEDLLOVERRIDES="mscoree,mshtml="; run 300 "$wine64" wineboot -u >/dev/null 2>&1)
    fi
fi

