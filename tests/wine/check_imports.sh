#!/usr/bin/env bash
# Checks that Tarnwick.exe is a Windows GUI program that every Windows from XP SP3 on loads:
#   - it imports only DLLs every Windows has;
#   - each function it imports from KERNEL32, USER32, GDI32 and COMCTL32 is one the Windows
#     headers declare for Windows XP (_WIN32_WINNT 0x0501): a generated file that takes the address
#     of each must compile at that level;
#   - none of its msvcrt imports is of the families XP's msvcrt.dll lacks (the secure "_s"
#     functions, the "_l" locale ones, the "_get_"/"_set_" accessors and the like);
#   - the PE header asks for no Windows newer than 5.1 (XP), and keeps its security flags (ASLR
#     with relocations, DEP);
#   - no part of winpthreads went into it (its clock needs Windows Vista).
#   check_imports.sh OBJDUMP CC PROGRAM MAP
set -uo pipefail
objdump=$1 cc=$2 program=$3 map=$4
headers=$("$objdump" -p "$program") || { echo "FAIL: cannot read $program"; exit 1; }
source "$(dirname "$0")/../checks.sh"

check "a GUI program" "$(yes_if grep -q 'Subsystem.*(Windows GUI)' <<<"$headers")"
check "a PE32 or PE32+ image" "$(yes_if grep -Eq 'Magic.*(010b|020b)' <<<"$headers")"

# The import table: "DLL Name: X" starts a DLL, its functions follow as "hint name" lines.
declare -A imports
dll=""
while read -r line; do
  if [[ $line == "DLL Name: "* ]]; then
    dll=${line#DLL Name: }
    dll=${dll^^}
  elif [[ -n $dll && $line =~ ^[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+([A-Za-z_][A-Za-z0-9_@]*)$ ]]; then
    imports[$dll]+="${BASH_REMATCH[1]} "
  elif [[ -z $line ]]; then
    dll=""
  fi
done < <(sed -n '/The Import Tables/,/The Export Tables\|PE File Base Relocations/p' <<<"$headers")

# A table that came out empty would make every check below pass on nothing.
for dll in KERNEL32.DLL USER32.DLL; do
  check "the import table was read: functions imported from $dll" "$(yes_if test -n "${imports[$dll]:-}")"
done

allowed=" KERNEL32.DLL USER32.DLL GDI32.DLL COMCTL32.DLL MSVCRT.DLL "
for dll in "${!imports[@]}"; do
  check "imports $dll, which every Windows has" "$(yes_if test "${allowed/ $dll /}" != "$allowed")"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  echo '#define _WIN32_WINNT 0x0501'
  echo '#define WINVER 0x0501'
  echo '#include <windows.h>'
  echo '#include <commctrl.h>'
  echo 'void* const imported[] = {'
  for dll in KERNEL32.DLL USER32.DLL GDI32.DLL COMCTL32.DLL; do
    for function in ${imports[$dll]:-}; do echo "  (void*)&$function,"; done
  done
  echo '};'
} >"$work/imports.c"
count=$(grep -c '(void\*)&' "$work/imports.c")
if LC_ALL=C "$cc" -c -o "$work/imports.o" "$work/imports.c" 2>"$work/errors"; then
  check "all $count functions imported from KERNEL32, USER32, GDI32 and COMCTL32 exist on Windows XP" yes
else
  check "all $count functions imported from KERNEL32, USER32, GDI32 and COMCTL32 exist on Windows XP" no \
    "not declared for XP: $(grep -o "'[A-Za-z0-9_]*' undeclared" "$work/errors" | tr -d "'" | sed 's/ undeclared//' | sort -u | tr '\n' ' ')"
fi

newer=$(tr ' ' '\n' <<<"${imports[MSVCRT.DLL]:-}" | grep -E '_s$|_l$|^_(get|set)_|^_(fseek|ftell)i64$|^_(create|free)_locale$' | tr '\n' ' ')
check "no msvcrt import of the families Windows XP's msvcrt.dll lacks" "$(yes_if test -z "$newer")" "$newer"

version() { awk -v field="$1" '$1 == field {print $2}' <<<"$headers"; }
for what in OSystem Subsystem; do
  major=$(version "Major${what}Version") minor=$(version "Minor${what}Version")
  check "the ${what/OSystem/operating system} version it asks for, $major.$minor, is at most XP's 5.1" \
    "$(yes_if test $((major * 100 + minor)) -le 501)"
done
check "it may be loaded at any address (DYNAMIC_BASE), with its relocations" \
  "$(yes_if grep -q DYNAMIC_BASE <<<"$headers")$(grep -q 'Base Relocation Directory \[.reloc\]' <<<"$headers" || echo ", but it has no relocations")"
check "its data cannot run as code (NX_COMPAT)" "$(yes_if grep -q NX_COMPAT <<<"$headers")"
check "no part of winpthreads went into it" "$(no_if grep -q 'libwinpthread' "$map")"

checks_done
