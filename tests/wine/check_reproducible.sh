#!/usr/bin/env bash
# Two clean builds of the same sources give the same Tarnwick.exe, byte for byte: builds the
# program again from scratch, in another folder, and compares.
#   check_reproducible.sh SOURCE-DIR TOOLCHAIN-FILE MINGW-ARCH BUILD-TYPE PROGRAM
set -uo pipefail
source_dir=$1 toolchain=$2 arch=$3 build_type=$4 program=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$source_dir" -B "$work/again" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTARNWICK_MINGW_ARCH="$arch" \
  -DCMAKE_BUILD_TYPE="$build_type" -DTARNWICK_QT=OFF -DTARNWICK_WIN32=ON -DTARNWICK_TESTS=OFF >/dev/null &&
  cmake --build "$work/again" --target Tarnwick >/dev/null || { echo "FAIL: the second build"; exit 1; }
if cmp "$program" "$work/again/app/Tarnwick.exe"; then
  echo "ok: a second clean build gives the same Tarnwick.exe, $(sha256sum <"$program" | cut -c1-64)"
else
  echo "FAIL: a second clean build gives another Tarnwick.exe"
  exit 1
fi
