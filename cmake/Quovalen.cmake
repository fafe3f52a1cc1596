# Build helpers shared by every component of the tree.
#
#   qv_export_map(<target> <dir>...)
#       Every deliverable exports exactly its documented, undecorated names.
#       The names are listed one per line in `*.exports` files (comments start
#       with '#') found under the given folders; the files are merged into a
#       linker version script that hides everything else, and a test checks
#       the built library's dynamic symbol table against the same list.
#
#   qv_add_resources(<target> <file.rcs>...)
#       Compiles resource scripts (string tables, RCDATA, later dialogs and
#       accelerators) into a source file linked into the target; the platform
#       layer finds them by the module they are linked into.

set(QV_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(qv_collect_exports out_var)
  set(files)
  foreach(dir ${ARGN})
    # A file named itself is taken alone (a library whose folder holds
    # another library's lists in a subfolder).
    if(NOT IS_DIRECTORY ${dir} AND EXISTS ${dir})
      list(APPEND files ${dir})
      continue()
    endif()
    # `*.cxxexports` hold only demangled C++ names; `*.exports` may hold both.
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.exports ${dir}/*.cxxexports)
    list(APPEND files ${found})
  endforeach()
  list(SORT files)
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()

function(qv_export_map target)
  qv_collect_exports(export_files ${ARGN})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.txt)
  set(map_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  # A list would be split into separate command arguments; pass it joined.
  string(REPLACE ";" "|" export_arg "${export_files}")
  add_custom_command(
    OUTPUT ${map_file} ${list_file}
    COMMAND ${CMAKE_COMMAND} -DOUT_MAP=${map_file} -DOUT_LIST=${list_file}
            "-DINPUTS=${export_arg}" -P ${QV_CMAKE_DIR}/GenExportMap.cmake
    DEPENDS ${export_files} ${QV_CMAKE_DIR}/GenExportMap.cmake
    COMMENT "Export list of ${target}"
    VERBATIM)
  add_custom_target(${target}_exportmap DEPENDS ${map_file})
  add_dependencies(${target} ${target}_exportmap)
  target_link_options(${target} PRIVATE "-Wl,--version-script=${map_file}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map_file})
  set_property(TARGET ${target} PROPERTY QV_EXPORT_LIST ${list_file})
endfunction()

# Adds a test that the library exports exactly the names of its list.
function(qv_add_export_test target)
  get_property(list_file TARGET ${target} PROPERTY QV_EXPORT_LIST)
  add_test(NAME ${target}.exports
           COMMAND ${CMAKE_COMMAND} -DLIB=$<TARGET_FILE:${target}> -DLIST=${list_file}
                   -P ${QV_CMAKE_DIR}/CheckExports.cmake)
endfunction()

function(qv_add_resources target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  set(inputs)
  foreach(f ${ARGN})
    get_filename_component(abs ${f} ABSOLUTE)
    list(APPEND inputs ${abs})
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND rescomp -o ${out} ${inputs}
    DEPENDS rescomp ${inputs}
    COMMENT "Resources of ${target}")
  target_sources(${target} PRIVATE ${out})
endfunction()

# Files that a resource script pulls in with FILE must be listed as extra
# dependencies so that editing them rebuilds the resources.
function(qv_resource_depends target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  # The script's output embeds the files' bytes, so the files re-run the
  # resource compiler (a dependency of the output, not of its object).
  add_custom_command(OUTPUT ${out} APPEND DEPENDS ${ARGN})
endfunction()
