# The project's version as a header, kodrin_version.h, for every program's --version. Code that
# prints the version links kodrin_version.
set(KODRIN_VERSION_HEADER_DIR ${CMAKE_BINARY_DIR}/include/version)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kodrin_version.h.in ${KODRIN_VERSION_HEADER_DIR}/kodrin_version.h @ONLY)
add_library(kodrin_version INTERFACE)
target_include_directories(kodrin_version INTERFACE ${KODRIN_VERSION_HEADER_DIR})
