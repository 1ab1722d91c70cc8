#!/usr/bin/env bash
# The Debian package: cpack makes it, lintian finds no error in it, its dependencies name the
# program's libraries and what it needs at run time beside them; apt-get installs it, the
# end-to-end drive uses the installed /usr/bin/tarnwick (mouse and keyboard), and a purge leaves
# nothing of it behind. Needs root (apt-get): without it, it is skipped (77), and fails under CI.
#   check_deb.sh BUILD-DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
source "$here/checks.sh"
((EUID == 0)) || cannot_run "installing the package needs root"
for tool in cpack lintian dpkg-shlibdeps apt-get; do
  command -v "$tool" >/dev/null || cannot_run "$tool is not installed"
done
# The package goes into the system itself: a second checkout's run of this check on the same
# machine waits here until this one has purged it.
exec 9>/var/lock/tarnwick-deb-check
flock 9
work=$(mktemp -d)
version=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["version"])' "$here/expected/form1.json")
installed() { dpkg -s tarnwick >/dev/null 2>&1; }
purge() { installed && DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tarnwick >/dev/null 2>&1; }
trap 'purge; rm -rf "$work"' EXIT
installed && { echo "FAIL: a tarnwick package is installed already; this test would remove it"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; echo "FAIL: cpack -G DEB"; exit 1; }
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -1)
check "cpack makes tarnwick_${version}-1_amd64.deb" "$(yes_if test "$(basename "${deb:-none}")" == "tarnwick_${version}-1_$(dpkg --print-architecture).deb")"
[[ -f $deb ]] || { checks_done; exit 1; }

lintian --fail-on error --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1
check "lintian finds no error" "$(yes_if test $? -eq 0)" "$(grep '^E:' "$work/lintian.log" | tr '\n' ' ')"
grep -E '^[WI]:' "$work/lintian.log" | sed 's/^/    lintian says: /'

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libc6 qt6-wayland qt6-translations-l10n fonts-arphic-uming; do
  check "it depends on $needed" "$(yes_if grep -q "$needed" <<<"$depends")"
done

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/install.log" 2>&1
check "apt-get installs it" "$(yes_if test $? -eq 0)" "$(tail -3 "$work/install.log" | tr '\n' ' ')"
check "the program is /usr/bin/tarnwick" "$(yes_if test -x /usr/bin/tarnwick)"
files=$(dpkg -L tarnwick)

PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -m pytest -c "$here/e2e/pytest.ini" --rootdir "$here/e2e" "$here/e2e" \
  --basetemp "$work/e2e" --run linux_deb --program /usr/bin/tarnwick --shots "$build/screenshots/deb" \
  >"$work/drive.log" 2>&1
check "the end-to-end checks pass on the installed program" "$(yes_if test $? -eq 0)" \
  "$(grep -E '^(FAILED|ERROR)|passed|failed' "$work/drive.log" | tr '\n' ' ')"

purge
check "apt-get purge removes it" "$(no_if installed)"
left=""
while read -r path; do
  [[ -z $path || -d $path ]] && continue  # directories the system keeps (/usr/share/icons, ...)
  [[ -e $path ]] && left+="$path "
done <<<"$files"
for directory in /usr/share/doc/tarnwick; do [[ -e $directory ]] && left+="$directory "; done
check "nothing of it is left behind" "$(yes_if test -z "$left")" "$left"

checks_done
