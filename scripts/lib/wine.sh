# Wine for Tarnwick's Windows programs: the environment every script runs Wine in, and the
# prefixes the tests and screenshots use. Sourced.

# No Mono or Gecko installer to block a start. Wine's own warnings stay visible (a missing DLL
# shows there), its "fixme" notes do not.
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=${WINEDEBUG:-fixme-all}

# win32 or win64: the Wine architecture a Windows program needs, from its PE header's machine.
wine_arch_of() {
  local pe machine
  pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  machine=$(od -An -tx2 -j$((pe + 4)) -N2 "$1" | tr -d ' ')
  if [[ $machine == 8664 ]]; then echo win64; else echo win32; fi
}

# Makes a fresh prefix at PREFIX, booted, with the fonts a Chinese Windows has: 宋体 (SimSun) and
# the dialogs' fonts fall back to a Song face installed on this machine, so Chinese texts render
# instead of boxes.
#   make_wine_prefix PREFIX [--arch win32|win64] [--version winxp|win7|win10] [--dpi N] [--unmanaged]
# --unmanaged leaves Wine's windows to no window manager: with none on a virtual display, Wine
# would wait about a second for one at every window it hides. --dpi sets the desktop's density
# (LogPixels); --version the Windows version Wine reports.
make_wine_prefix() {
  local prefix=$1 arch=win32 version="" dpi="" unmanaged=""
  shift
  while (($#)); do
    case $1 in
      --arch) arch=$2; shift 2 ;;
      --version) version=$2; shift 2 ;;
      --dpi) dpi=$2; shift 2 ;;
      --unmanaged) unmanaged=yes; shift ;;
      *) echo "make_wine_prefix: unknown option $1" >&2; return 2 ;;
    esac
  done
  (
    export WINEPREFIX=$prefix WINEARCH=$arch WINEDEBUG=-all
    set -e
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    wineboot -i
    local song="AR PL UMing CN" face
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v SimSun /t REG_SZ /d "$song" /f >/dev/null
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v '宋体' /t REG_SZ /d "$song" /f >/dev/null
    for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
      wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
        /t REG_MULTI_SZ /d "uming.ttc,$song" /f >/dev/null
    done
    # No game-controller or USB bus (winebus.sys, wineusb.sys): Tarnwick reads no HID or USB
    # device, and Wine 8.0 can crash starting them. Each session starts their driver host
    # (winedevice.exe, group WinePlugPlay) for these two root devices; the host says it runs before
    # its Plug and Play manager exists, and a driver loaded in that gap makes its root device with
    # no driver object (IoCreateDevice writes through NULL). A busy machine widens the gap, and the
    # "Wine Debugger" window then opens beside the program. Without the root devices the host is
    # never started.
    wine reg delete 'HKLM\System\CurrentControlSet\Enum\ROOT\WINE' /f >/dev/null
    if [[ -n $unmanaged ]]; then
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
    fi
    if [[ -n $dpi ]]; then
      wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    fi
    if [[ -n $version ]]; then
      wine winecfg -v "$version"
    fi
    wineserver -w
  )
  if [[ -n ${TARNWICK_WINE_FILES:-} ]]; then
    share_wine_files "$prefix" "$TARNWICK_WINE_FILES"
  fi
}

# Every prefix holds its own copy of Wine's programs and libraries, nearly 600 MB, and a test run
# makes a dozen prefixes. Those files are never written once the prefix is booted, so the prefixes
# of one run share one copy: each file is hard-linked to the same file in STORE (the first prefix
# that has it puts it there). Texts Wine and programs write to (win.ini, the registry) stay each
# prefix's own. Prefixes made at once take turns at the store.
#   share_wine_files PREFIX STORE
share_wine_files() {
  local windows=$1/drive_c/windows store=$2
  mkdir -p "$store"
  (
    flock 9
    cd "$windows"
    find . -type f -size +16k -regextype posix-extended -iregex '.*\.(dll|exe|sys|drv|ocx|acm|cpl|tlb|nls|ttf)' -print0 |
      while IFS= read -r -d '' file; do
        if [[ ! -e $store/$file ]]; then
          mkdir -p "$store/${file%/*}"
          ln "$file" "$store/$file"
        elif cmp -s "$file" "$store/$file"; then
          ln -f "$store/$file" "$file"
        fi
      done
  ) 9>"$store/.lock"
}
