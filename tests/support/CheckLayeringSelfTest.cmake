# The layering check itself: each way of reaching into the window's layers, planted alone in
# a scratch folder, must fail it, and a folder of clean protocol sources must pass.
# Run as: cmake -DCHECK=<CheckLayering.cmake> -DWORK=<scratch folder> -P CheckLayeringSelfTest.cmake
set(clean "#include \"connection/DatagramFrame.h\"\n#include \"platform/UdpSocket.h\"\n#include <QString>\n")
# file name | line planted in it (no semicolons: they would split the list)
set(cases
  "Link.cpp|#include \"window/frmClient.h\""
  "Link.cpp|#include \"dialogs/frmConnect.h\""
  "Link.h|#include \"handlers/ServerCommands.h\""
  "Link.cpp|#include \"automation/PluginHost.h\""
  "Link.cpp|#include <window/ChatRenderer.h>"
  "Link.cpp|#  include \"dialogs/frmChannels.h\""
  "Link.cpp|#include \"../handlers/SharedRequests.h\""
  "Link.hpp|#include \"window/InputLine.h\""
  "deeper/Part.cpp|#include \"automation/PluginHost.h\""
  "Link.cpp|// the answer goes to frmClient"
  "Link.h|void show(frmConnect& dialog) const")

function(run_check dir out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DDIR=${dir} -P ${CHECK} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  set(${out} ${rc} PARENT_SCOPE)
endfunction()

set(failures "")
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/clean/Link.cpp" "${clean}")
run_check("${WORK}/clean" rc)
if(NOT rc EQUAL 0)
  list(APPEND failures "clean sources were refused")
endif()

set(n 0)
foreach(c IN LISTS cases)
  math(EXPR n "${n} + 1")
  string(FIND "${c}" "|" bar)
  string(SUBSTRING "${c}" 0 ${bar} name)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${c}" ${from} -1 line)
  set(dir "${WORK}/case${n}")
  file(WRITE "${dir}/Clean.cpp" "${clean}")
  file(WRITE "${dir}/${name}" "${clean}${line}\n")
  run_check("${dir}" rc)
  if(rc EQUAL 0)
    list(APPEND failures "passed: ${name}: ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "the layering check misses:\n${text}")
endif()
