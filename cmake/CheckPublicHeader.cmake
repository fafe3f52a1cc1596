# Installs a library's public headers alone into an empty folder and compiles
# against that copy: the umbrella header, and each header of one folder on
# its own.  Fails when a public header reaches a file outside the installed
# folders (an internal header, a relative path into the source tree) or does
# not compile by itself.
#
#   cmake -DCXX=<compiler> -DOUT=<folder> -DUMBRELLA=<header> -DALONE=<folder>
#         "-DINCLUDES=<dir>|<dir>..." "-DHIDDEN=<header>|<header>..."
#         -P CheckPublicHeader.cmake
# INCLUDES are the public include folders whose contents are installed;
# ALONE is the folder of the installed tree whose headers are compiled one
# by one; HIDDEN names internal headers that must not be found from the copy.
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" hidden "${HIDDEN}")
file(REMOVE_RECURSE ${OUT})
set(installed ${OUT}/include)
file(MAKE_DIRECTORY ${installed})
foreach(dir ${includes})
  file(GLOB entries ${dir}/*)
  file(COPY ${entries} DESTINATION ${installed})
endforeach()

set(flags -std=c++20 -fsyntax-only -Wall -Wextra -Wno-unused-parameter -Werror -I${installed})

# The umbrella header, with a check that the internal headers stay out of reach.
set(tu ${OUT}/umbrella.cpp)
set(text "#include \"${UMBRELLA}\"\n")
foreach(h ${hidden})
  string(APPEND text "#if __has_include(\"${h}\")\n#error \"${h} is reachable\"\n#endif\n")
endforeach()
file(WRITE ${tu} "${text}")
set(sources ${tu})

file(GLOB headers RELATIVE ${installed} ${installed}/${ALONE}/*.h)
list(SORT headers)
foreach(h ${headers})
  string(MAKE_C_IDENTIFIER ${h} stem)
  set(tu ${OUT}/alone_${stem}.cpp)
  file(WRITE ${tu} "#include \"${h}\"\n")
  list(APPEND sources ${tu})
endforeach()

set(failed)
foreach(tu ${sources})
  execute_process(COMMAND ${CXX} ${flags} ${tu} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(APPEND failed ${tu})
    message("${tu}:\n${out}${err}")
  endif()
endforeach()
list(LENGTH sources n)
if(failed)
  message(FATAL_ERROR "public headers that do not compile from the installed copy: ${failed}")
endif()
message("public headers: ${n} translation units compile from ${installed}")
