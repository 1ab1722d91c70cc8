#!/usr/bin/env bash
# Where the bytes of Tarnwick.exe come from, from the linker's map: Tarnwick's own code and data,
# the C runtime (mingw-w64's start-up code and msvcrt's import thunks), the C++ runtime
# (libstdc++, libsupc++, libgcc), the resources, and the rest of the file (headers, import
# tables, relocations, the padding that aligns each section to 512 bytes).
#   bench/exe_size.sh MAP EXE
set -euo pipefail
map=$1 exe=$2
awk -v total="$(stat -c %s "$exe")" '
  function hex(text,   value, i) {
    value = 0
    for (i = 3; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", tolower(substr(text, i, 1))) - 1
    return value
  }
  # An output section header ("name  address  size") starts at column 0.
  /^\.[A-Za-z_$.0-9]+[ \t]+0x/ { section = $1 }
  /^[^ \t]/ && !/^\./ { section = "" }
  # An input section: " name address size file", or its name alone with the rest on the next line.
  /^ \.[^ \t]+$/ { pending = $1; next }
  {
    line = $0
    if (pending != "" && line ~ /^[ \t]+0x/) { line = pending " " line; pending = "" }
    pending = ""
    n = split(line, f, /[ \t]+/)
    start = (f[1] == "") ? 2 : 1
    if (f[start] !~ /^\./ || f[start + 1] !~ /^0x/ || f[start + 2] !~ /^0x/ || n < start + 3) next
    size = hex(f[start + 2])
    file = f[start + 3]
    if (size == 0 || section == "" || section == ".reloc" || section ~ /^\.debug/) next
    if (section == ".rsrc") part = "resources"
    else if (file ~ /libtarnwick_|Tarnwick\.dir/) part = "Tarnwick"
    else if (file ~ /libstdc\+\+|libsupc\+\+|libgcc/) part = "C++ runtime"
    else part = "C runtime"
    bytes[part] += size
    if (section == ".bss") uninitialised[part] += size
  }
  END {
    order[1] = "Tarnwick"; order[2] = "C runtime"; order[3] = "C++ runtime"; order[4] = "resources"
    counted = 0
    for (i = 1; i <= 4; i++) {
      p = order[i]
      in_file = bytes[p] - uninitialised[p]
      counted += in_file
      printf "  %-12s %7d bytes\n", p, in_file
    }
    printf "  %-12s %7d bytes (headers, import tables, relocations, section alignment)\n", "the rest", total - counted
    printf "  %-12s %7d bytes\n", "in all", total
  }' "$map"
