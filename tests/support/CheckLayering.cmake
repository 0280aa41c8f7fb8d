# Fails when a file of the protocol folder reaches into the window's layers: an include of
# window/, dialogs/, handlers/ or automation/ in any spelling the compiler accepts (quotes or
# angle brackets, blanks after the #, a relative path), or any mention of a window class.
# Subfolders count: the client's build takes every source below CLIENT/.
# Run as: cmake -DDIR=<CLIENT/connection> -P CheckLayering.cmake
file(GLOB_RECURSE files "${DIR}/*.h" "${DIR}/*.hpp" "${DIR}/*.cpp")
if(NOT files)
  message(FATAL_ERROR "no sources in ${DIR}")
endif()
set(layers "(window|dialogs|handlers|automation)/")
set(bad "")
foreach(f IN LISTS files)
  file(STRINGS "${f}" lines REGEX "#[ \t]*include[ \t]*[<\"]([^\">]*/)?${layers}|frm[A-Z]")
  foreach(l IN LISTS lines)
    list(APPEND bad "${f}: ${l}")
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "the protocol folder reaches into the window:\n${text}")
endif()
