#!/usr/bin/env bash
# Tarnwick.exe stays within 128 KB (131,072 bytes); prints where its bytes come from.
#   check_size.sh PROGRAM MAP
set -uo pipefail
program=$1 map=$2
size=$(stat -c %s "$program")
bash "$(dirname "$0")/../../bench/exe_size.sh" "$map" "$program"
if ((size <= 131072)); then echo "ok: $size bytes, within 131,072"; else echo "FAIL: $size bytes, over 131,072"; exit 1; fi
