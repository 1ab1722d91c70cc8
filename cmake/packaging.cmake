# The packages cpack makes in a build.
#   Windows: Tarnwick-1.00-win32.zip (win64 for the 64-bit build), Tarnwick.exe with a read-me in
#   Chinese that gives the program's SHA-256.

if(TARNWICK_WIN32)
  install(TARGETS Tarnwick RUNTIME DESTINATION .)
  # The read-me is made as the program is installed, from the program as installed.
  install(CODE "
    file(SHA256 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/Tarnwick.exe\" TARNWICK_SHA256)
    set(TARNWICK_VERSION_TEXT \"${TARNWICK_VERSION_TEXT}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/data/windows/README.txt.in\"
                   \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/README.txt\" @ONLY NEWLINE_STYLE WIN32)")
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(TARNWICK_PACKAGE_NAME "Tarnwick-${TARNWICK_VERSION_TEXT}-win64")
  else()
    set(TARNWICK_PACKAGE_NAME "Tarnwick-${TARNWICK_VERSION_TEXT}-win32")
  endif()
  set(CPACK_PACKAGE_FILE_NAME ${TARNWICK_PACKAGE_NAME})
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()

# Linux: a Debian package, tarnwick_1.0.0.0-1_amd64.deb, with its dependencies worked out from the
#   program's libraries (dpkg-shlibdeps) and, beside them, what it needs at run time: a Chinese
#   face, Qt's own translations and Qt's Wayland plugin.
if(TARNWICK_QT)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL OFF)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/"
                                   "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_PACKAGE_NAME tarnwick)
  set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "fonts-arphic-uming | fonts-wqy-zenhei | fonts-noto-cjk, qt6-translations-l10n, qt6-wayland")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_PACKAGE_CONTACT "Tarnwick developers <developers@tarnwick.org>")
  set(TARNWICK_PACKAGE_SUMMARY "open a phone's storage in the file manager over FTP")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tarnwick composes the ftp:// address of the FTP service that a phone's file
manager runs (its remote management), from the phone's address on the Wi-Fi
network, the port and the storage to open: memory card, phone memory or the
whole file system. It shows the address and copies it, ready to paste into
the file manager's address bar.

Its interface is in Simplified Chinese. It makes no network connections and
keeps no settings.")
endif()

set(CPACK_PACKAGE_NAME Tarnwick)
set(CPACK_PACKAGE_VENDOR Tarnwick)
if(TARNWICK_PACKAGE_SUMMARY)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${TARNWICK_PACKAGE_SUMMARY}")
else()
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
endif()
include(CPack)
