#!/usr/bin/env bash
# Installs a build into a scratch prefix, checks that every file a Linux desktop looks for is
# there under the application id, and validates the desktop entry and the AppStream metainfo.
# The application id and the version are the tests' own (tests/expected/form1.json).
#   check_install.sh BUILD-DIR
set -uo pipefail
build=$1
expected() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$(dirname "$0")/expected/form1.json" "$1"; }
app_id=$(expected app_id) version=$(expected version)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

passed=0 failed=0
expect() {  # NAME COMMAND...
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "ok: $name"; else failed=$((failed + 1)); echo "FAIL: $name"; fi
}
expect "the program" test -x "$prefix/bin/tarnwick"
expect "the desktop entry" test -f "$prefix/share/applications/$app_id.desktop"
expect "the metainfo" test -f "$prefix/share/metainfo/$app_id.metainfo.xml"
for size in 16 24 32 48 64 128 256; do
  expect "the ${size}x$size icon" test -f "$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png"
done
expect "the scalable icon" test -f "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg"
expect "desktop-file-validate" desktop-file-validate "$prefix/share/applications/$app_id.desktop"
expect "appstreamcli validate" appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml"
expect "the metainfo gives the project's version" grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$app_id.metainfo.xml"
echo "$passed passed, $failed failed"
((failed == 0))
