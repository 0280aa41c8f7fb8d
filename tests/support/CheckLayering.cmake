# Fails when a file of the protocol folder reaches into the window's layers: an include of
# window/, dialogs/, handlers/ or automation/, or any mention of the main window's class.
# Run as: cmake -DDIR=<CLIENT/connection> -P CheckLayering.cmake
file(GLOB files "${DIR}/*.h" "${DIR}/*.cpp")
if(NOT files)
  message(FATAL_ERROR "no sources in ${DIR}")
endif()
set(bad "")
foreach(f IN LISTS files)
  file(STRINGS "${f}" lines REGEX "#include \"(window|dialogs|handlers|automation)/|frmClient")
  foreach(l IN LISTS lines)
    list(APPEND bad "${f}: ${l}")
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "the protocol folder reaches into the window:\n${text}")
endif()
