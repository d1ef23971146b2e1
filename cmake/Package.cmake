# The Debian package: what `cmake --install` puts under /usr, built by
# `cmake --build BUILD --target package` (or cpack) into BUILD/.
# Its library dependencies come from dpkg-shlibdeps (dpkg-dev and file must be
# installed), so they name the versions of Debian's packages the program was
# linked against.
find_program(ZOLVAT_DPKG dpkg)
if(NOT ZOLVAT_DPKG)
  message(STATUS "No dpkg: the Debian package cannot be built here")
  return()
endif()
execute_process(COMMAND ${ZOLVAT_DPKG} --print-architecture
  OUTPUT_VARIABLE ZOLVAT_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
set(ZOLVAT_PACKAGE_FILE_NAME
  "${PROJECT_NAME}_${PROJECT_VERSION}_${ZOLVAT_PACKAGE_ARCHITECTURE}.deb")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "${ZOLVAT_APP_NAME}")
# Read here rather than named as CPACK_PACKAGE_DESCRIPTION_FILE, which CPack
# escapes for XML (an apostrophe turns into &apos; in the control file).
file(READ ${PROJECT_SOURCE_DIR}/data/description.txt CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGE_CONTACT "${ZOLVAT_APP_NAME} <support@zolvatxchange.com>"
    CACHE STRING "Maintainer of the Debian package")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME ${ZOLVAT_PACKAGE_FILE_NAME})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ZOLVAT_PACKAGE_ARCHITECTURE})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked, so dpkg-shlibdeps cannot see them: the program turns on the
# engine's web-process sandbox, which runs the first two; the icon theme
# needs GdkPixbuf's SVG loader for the scalable icon, above 128 px (GTK only
# recommends it); the service's HTTPS connection is checked against the
# certificate authorities, which no library asks for.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "bubblewrap, xdg-dbus-proxy, librsvg2-common, ca-certificates")
# The spell checking of the pages' text fields, in the package's own
# language; the engine finds the dictionaries through enchant.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-en-us")
include(CPack)
