# Export lists of libraries that export C++ classes.
#
#   qv_cxx_export_map(<target> <dir>...)
#       `*.cxxexports` files under the folders list demangled C++ names as
#       binutils spells them (one per line, '#' comments); `*.exports` files
#       list plain C names.  They are merged into a version script whose
#       C++ names sit in an `extern "C++"` block; everything else is local.
#
#   qv_add_cxx_export_test(<target>)
#       Checks the built library's defined dynamic symbols, demangled
#       (`nm -D -C`), against the same lists.

set(QV_CXX_EXPORTS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(qv_cxx_export_map target)
  set(c_files)
  set(cxx_files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.exports)
    list(APPEND c_files ${found})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cxxexports)
    list(APPEND cxx_files ${found})
  endforeach()
  list(SORT c_files)
  list(SORT cxx_files)
  set(map_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.txt)
  string(REPLACE ";" "|" c_arg "${c_files}")
  string(REPLACE ";" "|" cxx_arg "${cxx_files}")
  add_custom_command(
    OUTPUT ${map_file} ${list_file}
    COMMAND ${CMAKE_COMMAND} -DOUT_MAP=${map_file} -DOUT_LIST=${list_file} "-DC_INPUTS=${c_arg}"
            "-DCXX_INPUTS=${cxx_arg}" -P ${QV_CXX_EXPORTS_DIR}/GenCxxExportMap.cmake
    DEPENDS ${c_files} ${cxx_files} ${QV_CXX_EXPORTS_DIR}/GenCxxExportMap.cmake
    COMMENT "Export list of ${target}"
    VERBATIM)
  add_custom_target(${target}_exportmap DEPENDS ${map_file})
  add_dependencies(${target} ${target}_exportmap)
  target_link_options(${target} PRIVATE "-Wl,--version-script=${map_file}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map_file})
  set_property(TARGET ${target} PROPERTY QV_EXPORT_LIST ${list_file})
endfunction()

function(qv_add_cxx_export_test target)
  get_property(list_file TARGET ${target} PROPERTY QV_EXPORT_LIST)
  add_test(NAME ${target}.exports
           COMMAND ${CMAKE_COMMAND} -DLIB=$<TARGET_FILE:${target}> -DLIST=${list_file}
                   -P ${QV_CXX_EXPORTS_DIR}/CheckCxxExports.cmake)
endfunction()
