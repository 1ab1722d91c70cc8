#!/usr/bin/env bash
# The Debian package: cpack makes it, lintian finds no error in it, its dependencies name the
# program's libraries and what it needs at run time beside them; apt-get installs it, the
# end-to-end drive uses the installed /usr/bin/tarnwick (mouse and keyboard), and a purge leaves
# nothing of it behind. Needs root (apt-get); exits 77 (skipped) without it.
#   check_deb.sh BUILD-DIR FORM1_FACTS CLOSE_BY_FRAME
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 facts=$2 closer=$3
((EUID == 0)) || { echo "SKIP: installing the package needs root"; exit 77; }
for tool in cpack lintian dpkg-shlibdeps apt-get; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
source "$here/checks.sh"
installed() { dpkg -s tarnwick >/dev/null 2>&1; }
purge() { installed && DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tarnwick >/dev/null 2>&1; }
trap 'purge; rm -rf "$work"' EXIT
installed && { echo "FAIL: a tarnwick package is installed already; this test would remove it"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; echo "FAIL: cpack -G DEB"; exit 1; }
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -1)
check "cpack makes tarnwick_1.0.0.0-1_amd64.deb" "$(yes_if test "$(basename "${deb:-none}")" == "tarnwick_1.0.0.0-1_$(dpkg --print-architecture).deb")"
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

bash "$here/e2e/drive_form1.sh" --facts "$facts" --closer "$closer" --shots "$build/screenshots/deb" \
  --groups "mouse keyboard" -- /usr/bin/tarnwick >"$work/drive.log" 2>&1
check "the end-to-end drive passes on the installed program" "$(yes_if test $? -eq 0)" \
  "$(grep -E '^FAIL|passed,' "$work/drive.log" | tr '\n' ' ')"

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
