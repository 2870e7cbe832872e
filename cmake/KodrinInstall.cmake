# What `cmake --install` puts where: every rule of the installation is here, by target name, so
# that the folders of the code need not know about it. The tree is relocatable: the programs find
# their modules through run paths relative to themselves ($ORIGIN), never through the build tree.
#
#   bin/kodrin-outline                          the outline on the command line (links what it needs)
#   bin/kodrin-lsp                              the language server, with a run path into the tree
#   bin/kodrin-studio                           a link to the studio in its tree
#   LIBDIR/kodrin/lib*.so                       the platform modules
#   LIBDIR/kodrin/Common/Bin/kodrin-studio      the studio, beside its type libraries
#   LIBDIR/kodrin/Common/AddIns/Kodrin.so       the add-in, registered by the studio at start
#   LIBDIR/kodrin/VC98/{,MFC/,ATL/}Include      the include folders an add-in looks for beside Common
#   share/applications, share/icons/hicolor     the desktop entry and its icons
#   share/man/man1, share/doc/kodrin            the manual pages, the guide, copyright and changelog
#
# Nothing of the tests, benchmarks or fuzz targets is installed.
include(GNUInstallDirs)

# A folder of the package's own beside the system's libraries: under /usr that is the multiarch
# one (/usr/lib/x86_64-linux-gnu/kodrin), which the dynamic loader's cache does not look into.
set(KODRIN_INSTALL_TREE ${CMAKE_INSTALL_LIBDIR}/kodrin CACHE STRING "The studio's tree, relative to the installation prefix")
set(KODRIN_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kodrin)
set(tree ${KODRIN_INSTALL_TREE})
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

# ---- Programs on the PATH ------------------------------------------------------------------------
install(TARGETS kodrin-outline RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The language server links the registry, COM and OLE Automation modules of the tree.
file(RELATIVE_PATH tree_from_bin /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${tree})
set_target_properties(kodrin-lsp PROPERTIES INSTALL_RPATH "$ORIGIN/${tree_from_bin}")
install(TARGETS kodrin-lsp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# ---- The studio's tree ---------------------------------------------------------------------------
get_property(platform_modules GLOBAL PROPERTY KODRIN_PLATFORM_MODULES)
set_target_properties(${platform_modules} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${platform_modules} LIBRARY DESTINATION ${tree})

set_target_properties(kodrin-studio PROPERTIES INSTALL_RPATH "$ORIGIN/../..")
install(TARGETS kodrin-studio RUNTIME DESTINATION ${tree}/Common/Bin)
install(FILES ${KODRIN_STUDIO_BIN_DIR}/stdole2.tlb ${KODRIN_STUDIO_TYPELIB_DIR}/devshl.dll
              ${KODRIN_STUDIO_TYPELIB_DIR}/devdbg.pkg
  DESTINATION ${tree}/Common/Bin)

set_target_properties(Kodrin PROPERTIES INSTALL_RPATH "$ORIGIN/../..")
install(TARGETS Kodrin LIBRARY DESTINATION ${tree}/Common/AddIns)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/mfc/include/ DESTINATION ${tree}/VC98/MFC/Include)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/atl/include/ DESTINATION ${tree}/VC98/ATL/Include)

# The links are made when installing, for the prefix installed to: the studio runs from its tree,
# where it finds its type libraries and add-ins, and VC98/Include is the system's headers, named
# relative to the tree when both are under /usr (as Debian asks) and absolutely otherwise.
file(RELATIVE_PATH studio_from_bin /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${tree}/Common/Bin/kodrin-studio)
install(CODE "
  set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(include_link \"\${prefix}/${tree}/VC98/Include\")
  set(system_headers /usr/include)
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    file(RELATIVE_PATH system_headers \"/usr/${tree}/VC98\" /usr/include)
  endif()
  foreach(link \"\${prefix}/${CMAKE_INSTALL_BINDIR}/kodrin-studio\" \"\${include_link}\")
    get_filename_component(folder \"\${link}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${folder}\")
    file(REMOVE \"\${link}\")
  endforeach()
  message(STATUS \"Installing: \${prefix}/${CMAKE_INSTALL_BINDIR}/kodrin-studio -> ${studio_from_bin}\")
  file(CREATE_LINK \"${studio_from_bin}\" \"\${prefix}/${CMAKE_INSTALL_BINDIR}/kodrin-studio\" SYMBOLIC)
  message(STATUS \"Installing: \${include_link} -> \${system_headers}\")
  file(CREATE_LINK \"\${system_headers}\" \"\${include_link}\" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${prefix}/${CMAKE_INSTALL_BINDIR}/kodrin-studio\" \"\${include_link}\")
")

# ---- The desktop ---------------------------------------------------------------------------------
install(FILES ${packaging}/kodrin-studio.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${packaging}/icons/${size}x${size}/kodrin-studio.png
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# ---- Manual pages and documents ------------------------------------------------------------------
# The changelog's newest entry is the version being built: a new version needs its entry.
file(STRINGS ${packaging}/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^kodrin \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with \"${changelog_top}\", not with an entry for ${PROJECT_VERSION}")
endif()

# Man pages and the changelog are kept compressed, without a name or time stamp in the gzip
# header, so that two builds give the same bytes.
find_program(KODRIN_GZIP gzip REQUIRED)
set(compressed_docs)
function(kodrin_compressed source out_var)
  get_filename_component(name ${source} NAME)
  set(copy ${CMAKE_BINARY_DIR}/packaging/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${KODRIN_GZIP} -9 -n -f ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  set(${out_var} ${copy}.gz PARENT_SCOPE)
endfunction()

# The pages name the version and the folders of this installation.
set(KODRIN_MAN_TREE ${CMAKE_INSTALL_PREFIX}/${tree})
set(KODRIN_MAN_DOCDIR ${CMAKE_INSTALL_PREFIX}/${KODRIN_INSTALL_DOCDIR})
set(man_pages)
foreach(page kodrin-studio.1 kodrin-outline.1 kodrin-lsp.1)
  configure_file(${packaging}/man/${page} ${CMAKE_BINARY_DIR}/packaging/man/${page} @ONLY)
  kodrin_compressed(${CMAKE_BINARY_DIR}/packaging/man/${page} compressed)
  list(APPEND man_pages ${compressed})
endforeach()
kodrin_compressed(${packaging}/changelog changelog)
add_custom_target(kodrin_packaging_docs ALL DEPENDS ${man_pages} ${changelog})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging}/copyright ${changelog} DESTINATION ${KODRIN_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/GUIDE.md ${PROJECT_SOURCE_DIR}/docs/EDITORS.md
              ${PROJECT_SOURCE_DIR}/docs/SYMBOL-KINDS.md
  DESTINATION ${KODRIN_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/pictures/ DESTINATION ${KODRIN_INSTALL_DOCDIR}/pictures
  FILES_MATCHING PATTERN "*.png")
install(FILES ${PROJECT_SOURCE_DIR}/samples/Sample.cpp ${PROJECT_SOURCE_DIR}/samples/Sample.h
              ${PROJECT_SOURCE_DIR}/samples/stdafx.h
  DESTINATION ${KODRIN_INSTALL_DOCDIR}/examples)
