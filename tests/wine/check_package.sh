#!/usr/bin/env bash
# cpack makes the Windows package: a ZIP holding Tarnwick.exe, the same bytes as built, and a
# read-me in Chinese (UTF-8 with its byte-order mark, Windows line ends) that gives the program's
# SHA-256.
#   check_package.sh BUILD-DIR PROGRAM PACKAGE-NAME
set -uo pipefail
build=$1 program=$2 name=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../checks.sh"

(cd "$build" && cpack -G ZIP -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
zip=$work/out/$name.zip
check "cpack makes $name.zip" "$(yes_if test -f "$zip")"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
check "it holds Tarnwick.exe and README.txt, and nothing else" \
  "$(yes_if test "$(cd "$work/unpacked" && find . -type f | sort | tr '\n' ' ')" == "./README.txt ./Tarnwick.exe ")"
check "its Tarnwick.exe is the program as built" "$(yes_if cmp -s "$program" "$work/unpacked/Tarnwick.exe")"
readme=$work/unpacked/README.txt
sha=$(sha256sum <"$program" | cut -c1-64)
check "the read-me gives the program's SHA-256, $sha" "$(yes_if grep -q "$sha" "$readme")"
check "the read-me is in Chinese" "$(yes_if grep -q '用法' "$readme")"
check "the read-me starts with UTF-8's byte-order mark" "$(yes_if test "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" == efbbbf)"
lines=$(wc -l <"$readme" 2>/dev/null || echo 0)
check "every line of the read-me ends in CR LF" "$(yes_if test "$lines" -gt 0 -a "$(grep -c $'\r$' "$readme")" == "$lines")"
checks_done
