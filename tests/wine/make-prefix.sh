#!/usr/bin/env bash
# Makes a fresh 32-bit Wine prefix for the tests: booted, no Mono or Gecko installer to block it,
# and the fonts a Chinese Windows has: 宋体 (SimSun) and the dialogs' fonts fall back to a Song
# face installed on this machine, so Chinese texts render instead of boxes. With --unmanaged,
# Wine leaves its windows to no window manager: without one on the virtual display Wine would wait
# about a second for it at every window it hides, which the in-process tests do not need.
#   make-prefix.sh PREFIX [--unmanaged]
set -euo pipefail
export WINEPREFIX=$1 WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unmanaged=${2:-}
wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
wineboot -i
song="AR PL UMing CN"
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v SimSun /t REG_SZ /d "$song" /f >/dev/null
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v '宋体' /t REG_SZ /d "$song" /f >/dev/null
for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
    /t REG_MULTI_SZ /d "uming.ttc,$song" /f >/dev/null
done
if [[ $unmanaged == --unmanaged ]]; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
fi
wineserver -w
echo "Wine prefix ready: $WINEPREFIX"
