# The Debian package, made by `cpack -G DEB` from the installation (cmake/KodrinInstall.cmake):
# kodrin_<version>_amd64.deb, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kodrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_CONTACT "Velmora <kodrin@velmora.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/strip-sections.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://kodrin.velmora.example/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "C/C++ editor with a source outline browser")
set(CPACK_PACKAGE_DESCRIPTION "\
Kodrin Studio is a small editor for C and C++ sources in the look of a classic
Windows IDE, with tabs, line numbers, bookmarks and picture views. It comes
with the Kodrin add-in, whose browser shows the outline of the active file:
its function definitions, #define lines, classes, message maps and the other
lines its keyword rules accept, each in its rule's colour, with the files it
includes and its line counts. Buttons beside the outline open the companion
header, save and restore bookmarks, and insert function header comments and
dated revision entries.

The package also holds kodrin-outline, which prints the same outline on the
command line as text, tab-separated records or JSON, and kodrin-lsp, a
language server that gives editors the outline, the include links, the line
counts and the actions.")

# The libraries the programs link are found by dpkg-shlibdeps; the modules' own are private to
# the package. gdi32 opens X11, FreeType and fontconfig only when it needs them (a headless run
# needs no X), so those are named here, with the fonts the dialogs and the editor are drawn in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  ${CMAKE_INSTALL_PREFIX}/${KODRIN_INSTALL_TREE}
  ${CPACK_PACKAGING_INSTALL_PREFIX}/${KODRIN_INSTALL_TREE})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libfreetype6, libfontconfig1, fonts-dejavu-core, fonts-dejavu-extra")

include(CPack)
