# Copies the declaration header without the debugger's line, for the
# script fuzz target:  cmake -DIN=<header> -DOUT=<copy> -P without_debugger.cmake
file(STRINGS "${IN}" lines)
set(text "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "QVWBasicDebug")
    string(APPEND text "${line}\n")
  endif()
endforeach()
file(WRITE "${OUT}.tmp" "${text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
