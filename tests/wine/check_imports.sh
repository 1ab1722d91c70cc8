#!/usr/bin/env bash
# Checks that Tarnwick.exe is a 32- or 64-bit Windows GUI program that imports only DLLs every
# Windows has, so it runs straight from a download.
#   check_imports.sh OBJDUMP PROGRAM
set -uo pipefail
objdump=$1 program=$2
headers=$("$objdump" -p "$program") || { echo "FAIL: cannot read $program"; exit 1; }
allowed=" KERNEL32.DLL USER32.DLL GDI32.DLL COMCTL32.DLL MSVCRT.DLL ADVAPI32.DLL SHELL32.DLL "
passed=0 failed=0
check() { if [[ $2 == yes ]]; then passed=$((passed + 1)); echo "ok: $1"; else failed=$((failed + 1)); echo "FAIL: $1"; fi; }
check "a GUI program" "$(grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" && echo yes)"
check "a PE32 or PE32+ image" "$(grep -Eq 'Magic.*(010b|020b)' <<<"$headers" && echo yes)"
while read -r dll; do
  upper=${dll^^}
  check "imports $dll" "$([[ $allowed == *" $upper "* ]] && echo yes)"
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
echo "$passed passed, $failed failed"
((failed == 0))
