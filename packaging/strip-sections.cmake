# Run by CPack on its staging tree before it makes the package: the programs and modules, stripped
# already, also lose the compiler's .comment and the .note sections, as Debian's dh_strip does.
find_program(KODRIN_STRIP NAMES ${CMAKE_STRIP} strip REQUIRED)
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(COMMAND ${KODRIN_STRIP} --remove-section=.comment --remove-section=.note "${file}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip could not take the notes out of ${file}")
  endif()
endforeach()
