#!/bin/sh
# Checks the built KVOCompact.dll without running it: the export table holds exactly the eighteen names
# with their ordinals, and each export returns with the stdcall pop of its argument bytes.
# Usage: check-dll.sh OBJDUMP DLL
set -eu
objdump=$1
dll=$2
expected="4 CloseCustomerFile 4
5 WriteCustomerFooter 4
6 WriteCustomerLine 4
7 WriteCustomerHeader 4
8 OpenCustomerFile 4
9 CloseInvoiceFile 4
10 WriteInvoiceFooter 4
11 WriteInvoiceLine 4
12 WriteInvoiceHeader 4
13 OpenInvoiceFile 4
14 SetInvoiceVars 8
15 GetDecSep 4
16 CloseBookKeepingFile 4
17 WriteBookKeepingFooter 4
18 WriteBookKeepingLine 4
19 WriteBookKeepingHeader 4
20 OpenBookKeepingFile 4
21 SetBookKeepingVars 8"
headers=$("$objdump" -p "$dll")
base=$(printf '%s\n' "$headers" | awk '/^ImageBase/ {print $2; exit}')
# "[index] name" from the name table, "[index] +base[ordinal] rva" from the address table.
names=$(printf '%s\n' "$headers" | sed -n '/Ordinal\/Name Pointer/,/^$/p' | sed -n 's/^[[:space:]]*\[ *\([0-9]*\)\] \(.*\)$/\1 \2/p')
rvas=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*\[ *\([0-9]*\)\] +base\[ *\([0-9]*\)\] *\([0-9a-f]*\) Export RVA.*/\1 \2 \3/p')
count=$(printf '%s\n' "$names" | grep -c . || true)
failed=0
if [ "$count" -ne 18 ]; then
    echo "FAILED: $count exported names, expected 18"
    failed=1
fi
printf '%s\n' "$expected" | while read -r ordinal name pops; do
    index=$(printf '%s\n' "$names" | awk -v n="$name" '$2 == n {print $1}')
    if [ -z "$index" ]; then echo "FAILED: $name is not exported by name"; echo x >>"$dll.check"; continue; fi
    line=$(printf '%s\n' "$rvas" | awk -v i="$index" '$1 == i {print $2, $3}')
    got_ordinal=${line%% *}
    rva=${line#* }
    if [ "$got_ordinal" != "$ordinal" ]; then echo "FAILED: $name has ordinal $got_ordinal, expected $ordinal"; echo x >>"$dll.check"; fi
    start=$(printf '0x%x' $((0x$base + 0x$rva)))
    stop=$(printf '0x%x' $((0x$base + 0x$rva + 0x100)))
    ret=$("$objdump" -d --no-show-raw-insn --start-address="$start" --stop-address="$stop" "$dll" | grep -m1 -E '\sret' || true)
    case "$ret" in
    *"ret "*"\$0x$pops"*) echo "ok: $ordinal $name pops $pops" ;;
    *) echo "FAILED: $name ends with '$ret', expected ret \$0x$pops"; echo x >>"$dll.check" ;;
    esac
done
if [ -s "$dll.check" ]; then failed=1; fi
rm -f "$dll.check"
exit $failed
