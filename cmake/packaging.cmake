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

set(CPACK_PACKAGE_NAME Tarnwick)
set(CPACK_PACKAGE_VENDOR Tarnwick)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
include(CPack)
