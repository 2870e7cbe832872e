# Build conventions shared by every target of the project.

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
                    -fno-strict-aliasing)
# Inline variables (every interface id of a COM header is one) would otherwise be GNU unique symbols,
# which pin a module in memory: FreeLibrary could detach it but never unmap it, and loading it again
# would find it resident and skip its DllMain. Only GCC makes them (clang builds the fuzz targets).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fno-gnu-unique)
endif()
# A shared library names every library it needs: a symbol left undefined fails its link, not a
# later load. Clang's sanitizers keep their runtime in the executable, so their modules (the fuzz
# build's) leave its symbols undefined on purpose; GCC's sanitizer runtime is a library of its own
# that each module links.
if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (KODRIN_SANITIZE OR KODRIN_FUZZ)))
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:LINKER:-z,defs>")
endif()
if(KODRIN_WERROR)
  add_compile_options(-Werror)
endif()
if(KODRIN_FUZZ)
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(KODRIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# kodrin_module(NAME SOURCES src... [LIBS modules...] [PRIVATE_LIBS libs...])
# A platform module: one shared library with its public headers in include/. Whoever links it sees
# those headers and the headers of the modules in LIBS, and no others. NAME_headers is the same
# headers without the library, for a program that loads the module at run time or links a copy.
function(kodrin_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name}_headers INTERFACE)
  target_include_directories(${name}_headers INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
  list(TRANSFORM M_LIBS APPEND _headers OUTPUT_VARIABLE imported_headers)
  target_link_libraries(${name}_headers INTERFACE winsdk ${imported_headers})
  add_library(${name} SHARED ${M_SOURCES})
  target_link_libraries(${name} PUBLIC ${name}_headers ${M_LIBS} PRIVATE ${M_PRIVATE_LIBS})
  # Every module is installed, beside the others (cmake/KodrinInstall.cmake).
  set_property(GLOBAL APPEND PROPERTY KODRIN_PLATFORM_MODULES ${name})
endfunction()

# kodrin_test(NAME SOURCES src... [LIBS libs...] [LABELS unit|ui|e2e|slow|peer ...] [TIMEOUT s] [LOCK resource])
# A GoogleTest program; every test in it becomes a CTest test with the given labels. The shared
# test main gives each program its own registry and configuration folders. Tests that share a
# LOCK never run at the same time (the X server's clipboard, say, which every process shares).
function(kodrin_test name)
  cmake_parse_arguments(T "" "TIMEOUT;LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(lock)
  if(T_LOCK)
    set(lock RESOURCE_LOCK ${T_LOCK})
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE kodrin_test_main ${T_LIBS})
  # A test that skips is reported as skipped, not as passed, so that a skip in CI shows.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT} SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" ${lock})
endfunction()

# kodrin_resources(TARGET RCFILE [INCLUDES dirs...] [DEPENDS files-or-targets...])
# Compiles a resource script with tools/rc into a source of the target's. DEPENDS names what must be
# built first, such as a type library the script takes in; files read are tracked through a depfile.
function(kodrin_resources target rcfile)
  cmake_parse_arguments(R "" "" "INCLUDES;DEPENDS" ${ARGN})
  get_filename_component(rc_abs ${rcfile} ABSOLUTE)
  get_filename_component(rc_name ${rcfile} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${rc_name}_res.cpp)
  set(dep ${out}.d)
  set(inc_args)
  foreach(dir ${R_INCLUDES})
    get_filename_component(dir_abs ${dir} ABSOLUTE)
    list(APPEND inc_args -I ${dir_abs})
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND rc ${inc_args} --depfile ${dep} -o ${out} ${rc_abs}
    DEPENDS rc ${rc_abs} ${R_DEPENDS}
    DEPFILE ${dep}
    COMMENT "Compiling resources ${rcfile}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_link_libraries(${target} PRIVATE kernel32)
  # The peer check compiles the same script with the same folders.
  string(REPLACE ";" "," inc_list "${inc_args}")
  set_property(GLOBAL APPEND PROPERTY KODRIN_RESOURCE_SCRIPTS "${rc_abs}=${inc_list}")
  set_property(GLOBAL APPEND PROPERTY KODRIN_RESOURCE_TARGETS ${target})
endfunction()

# kodrin_typelib(TARGET ODL OUT_TLB [HEADER OUT_H] [IMPORTS typelib-targets...] [INCLUDES dirs...])
# Compiles an .odl/.idl with tools/midl into a type library, and a C++ header when asked. IMPORTS
# are the kodrin_typelib targets of the libraries it imports; their folders are searched first.
# midl runs against a registry of the build tree's own, never the user's.
function(kodrin_typelib target odl out_tlb)
  cmake_parse_arguments(T "" "HEADER" "IMPORTS;INCLUDES" ${ARGN})
  get_filename_component(odl_abs ${odl} ABSOLUTE)
  set(args)
  set(deps midl ${odl_abs})
  foreach(imported ${T_IMPORTS})
    list(APPEND args -I $<TARGET_PROPERTY:${imported},KODRIN_TYPELIB_DIR>)
    list(APPEND deps ${imported} $<TARGET_PROPERTY:${imported},KODRIN_TYPELIB_FILE>)
  endforeach()
  foreach(dir ${T_INCLUDES})
    get_filename_component(dir_abs ${dir} ABSOLUTE)
    list(APPEND args -I ${dir_abs})
  endforeach()
  set(outputs ${out_tlb})
  if(T_HEADER)
    list(APPEND args --header ${T_HEADER})
    list(APPEND outputs ${T_HEADER})
  endif()
  get_filename_component(tlb_dir ${out_tlb} DIRECTORY)
  # Ninja makes the folders of a command's outputs and the Makefile generators do not: midl, like a
  # compiler, writes only into folders that exist.
  set(out_dirs)
  foreach(output ${outputs})
    get_filename_component(dir ${output} DIRECTORY)
    list(APPEND out_dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES out_dirs)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dirs}
    COMMAND ${CMAKE_COMMAND} -E env KODRIN_REGISTRY_DIR=${CMAKE_BINARY_DIR}/build-registry
            $<TARGET_FILE:midl> ${args} -o ${out_tlb} ${odl_abs}
    DEPENDS ${deps}
    COMMENT "Compiling type library ${odl}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${outputs})
  set_target_properties(${target} PROPERTIES KODRIN_TYPELIB_FILE ${out_tlb} KODRIN_TYPELIB_DIR ${tlb_dir})
endfunction()

# kodrin_mfc_module(TARGET [EXPORTS symbols...])
# Makes a shared library an MFC module: it links the framework's static part (its own module state
# and DllMain) and is named without "lib", as a Windows module is. With EXPORTS it exports exactly
# those symbols and DllMain, as a .def file would.
function(kodrin_mfc_module target)
  cmake_parse_arguments(M "" "" "EXPORTS" ${ARGN})
  target_link_libraries(${target} PRIVATE mfc_module mfc)
  set_target_properties(${target} PROPERTIES PREFIX "")
  if(M_EXPORTS)
    list(APPEND M_EXPORTS DllMain)
    list(REMOVE_DUPLICATES M_EXPORTS)
    list(JOIN M_EXPORTS "; " symbols)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
    file(CONFIGURE OUTPUT ${script} CONTENT "{\n  global: ${symbols};\n  local: *;\n};\n")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
  endif()
endfunction()
