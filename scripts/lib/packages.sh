# Installs the Debian or Ubuntu packages that are missing, and nothing else. Sourced.

# What building the Linux program needs (libxcb1-dev: the window manager's frame as X11 says it).
TARNWICK_BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev libgl-dev libxcb1-dev)
# What running it needs beyond Qt: a Song face for the texts, Qt's own Chinese captions, and Qt's
# Wayland plugin, so that it runs natively on a Wayland desktop.
TARNWICK_RUN_PACKAGES=(fonts-arphic-uming fonts-wqy-zenhei qt6-translations-l10n qt6-wayland)
# What showing it needs where there is no display: a virtual one, a way to find its window on it,
# and a screenshot of it.
TARNWICK_HEADLESS_PACKAGES=(xvfb x11-utils xdotool imagemagick)
# What its tests and benchmark need: GoogleTest; the end-to-end harness (pytest, with a time limit
# for each case, and python-xlib to read windows, the focus and selections); X11 headers (with
# DAMAGE, which tells when a window is drawn, and XTEST, to type into it) for the benchmark's
# timer, and valgrind's callgrind, which counts the instructions a program runs; a virtual display with
# the window managers desktops ship (openbox; Xfce's xfwm4; GNOME Flashback's metacity), the X.Org
# server's dummy driver and xrandr for a display of two screens, keyboard and mouse from outside, a
# clipboard reader, screenshots; the validators of the desktop files; clipboard managers (Xfce's,
# with the session bus it asks for; clipman on Wayland) to take the address over at exit; for
# Wayland a headless compositor (sway), its clipboard tools and screenshots, and the headers of the
# drive's virtual keyboard (found through pkg-config); GNOME's compositor (mutter), run headless;
# KDE Plasma's (KWin on Wayland) with its Breeze frames, and the fake-input protocol the drive's
# keyboard speaks to it (plasma-wayland-protocols);
# AT-SPI with its Python binding, to read the program as a screen reader does; fcitx5 with its
# Pinyin engine and Qt plugin, as Chinese desktops have it; IBus with its Python binding, for the
# test input method that commits text as a Chinese one does; the locales' data,
# to run the programs under Chinese and English locales; and the Debian package's tools
# (dpkg-shlibdeps works out its dependencies; lintian checks it).
TARNWICK_TEST_PACKAGES=(libgtest-dev python3 python3-pytest python3-pytest-timeout python3-xlib
                        libx11-dev libxdamage-dev libxtst-dev valgrind xvfb xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
                        openbox xfwm4 metacity xdotool xclip x11-utils x11-apps
                        imagemagick desktop-file-utils appstream xfce4-clipman clipman dbus
                        sway wl-clipboard grim pkgconf libwayland-dev libxkbcommon-dev at-spi2-core python3-pyatspi
                        mutter kwin-wayland kwin-style-breeze plasma-wayland-protocols
                        fcitx5 fcitx5-chinese-addons fcitx5-frontend-qt6
                        ibus python3-gi gir1.2-ibus-1.0 locales dpkg-dev lintian)

# The sanitizer build and the fuzz target: clang with its runtimes (AddressSanitizer,
# UndefinedBehaviorSanitizer, libFuzzer).
TARNWICK_SANITIZER_PACKAGES=(clang libclang-rt-dev)

# What building and testing the Windows program needs: the mingw-w64 cross compilers, GoogleTest's
# source to build for Windows, and Wine, 32-bit (from the i386 architecture) and 64-bit, to run
# them. Wine recommends, rather than requires, the X11 extension libraries it talks to the X
# server with; without the 32-bit ones, 32-bit Wine falls back to polling the X11 clipboard, and
# its clipboard thread then stops answering now and then, which loses copies and stalls pastes.
TARNWICK_WINDOWS_PACKAGES=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest wine wine32:i386 wine64
                           libxfixes3:i386 libxrender1:i386 libxi6:i386 libxrandr2:i386 libxcursor1:i386
                           libxinerama1:i386 libxcomposite1:i386 libxxf86vm1:i386
                           libxfixes3 libxrender1 libxi6 libxrandr2 libxcursor1 libxinerama1 libxcomposite1 libxxf86vm1)

ensure_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  ((${#missing[@]} == 0)) && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  ((EUID == 0)) || sudo=(sudo)
  if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  "${sudo[@]}" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
