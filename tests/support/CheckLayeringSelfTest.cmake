# The layering check itself. Each way of reaching into the window's layers, planted alone in a
# scratch folder, must fail CheckLayering.cmake, and a folder of clean protocol sources must pass.
# A call declared by hand is refused by the link: a file planted beside the protocol library,
# linked whole with it and nothing of the windows, must fail that link on the window's symbol,
# and a clean one must link. Everything is built below WORK, which is removed afterwards.
# Run as: cmake -DCHECK=<CheckLayering.cmake> -DWORK=<scratch folder> -DCLIENT=<CLIENT>
#   -DCOMPILE_COMMANDS=<compile_commands.json> -DPROTOCOL_LIB=<libztchat_protocol.a>
#   -DQt6_DIR=... -DCXX=<compiler> -DLAUNCHER=<compiler launcher or empty>
#   -DGENERATOR=... -DMAKE_PROGRAM=... -P CheckLayeringSelfTest.cmake
cmake_minimum_required(VERSION 3.25)
set(clean "#include \"connection/DatagramFrame.h\"\n#include \"platform/UdpSocket.h\"\n#include <QString>\n")
# file name | line planted in it | what the refusal must name, if given (no semicolons: they
# would split the list)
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
  "Link.h|void show(frmConnect& dialog) const"
  "Link.cpp|#define H \"window/InputLine.h\"\n#include H|the compiler reads ${CLIENT}/window/InputLine.h"
  "Link.cpp|#include \"seen/LinkFinder.h\"|the compiler reads ${CLIENT}/window/LinkFinder.h")
# Planted beside the last case: a link to the window's folder.
set(linked_case "seen|${CLIENT}/window")

function(squeeze text out)
  string(REGEX REPLACE "[ \t\n]+" " " text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(run_check dir out why)
  execute_process(COMMAND ${CMAKE_COMMAND} -DDIR=${dir} -DCLIENT=${CLIENT} -DFLAGS_FROM=${CLIENT}/connection
                          -DCOMPILE_COMMANDS=${COMPILE_COMMANDS} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE text)
  squeeze("${text}" text)
  set(${out} ${rc} PARENT_SCOPE)
  set(${why} "${text}" PARENT_SCOPE)
endfunction()

set(failures "")
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/clean/Link.cpp" "${clean}")
run_check("${WORK}/clean" rc why)
if(NOT rc EQUAL 0)
  list(APPEND failures "clean sources were refused: ${why}")
endif()

list(LENGTH cases count)
foreach(n RANGE 1 ${count})
  math(EXPR i "${n} - 1")
  list(GET cases ${i} c)
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 name)
  list(GET fields 1 line)
  list(LENGTH fields nfields)
  set(dir "${WORK}/case${n}")
  file(WRITE "${dir}/Clean.cpp" "${clean}")
  file(WRITE "${dir}/${name}" "${clean}${line}\n")
  if(n EQUAL count)
    string(REPLACE "|" ";" link "${linked_case}")
    list(GET link 0 from)
    list(GET link 1 to)
    file(CREATE_LINK "${to}" "${dir}/${from}" SYMBOLIC)
  endif()
  run_check("${dir}" rc why)
  if(rc EQUAL 0)
    list(APPEND failures "passed: ${name}: ${line}")
  elseif(nfields GREATER 2)
    list(GET fields 2 expected)
    squeeze("${expected}" expected)
    string(FIND "${why}" "${expected}" at)
    if(at LESS 0)
      list(APPEND failures "refused, but not for '${expected}': ${name}: ${line}: ${why}")
    endif()
  endif()
endforeach()

# The link. Each plant is a static library linked whole, with the protocol library, into a
# program that has nothing else.
set(plant_clean "#include \"connection/DatagramFrame.h\"\n\
QString frameOf(const QString& s) { return DatagramFrame::buildText(s, s, s); }\n")
set(plant_hand_function "#include <QString>\n\
namespace LinkFinder { QString linkAt(const QString& text, qsizetype caret); }\n\
QString firstLink(const QString& text) { return LinkFinder::linkAt(text, 0); }\n")
set(plant_hand_member "#include <QString>\n\
class InputLine { public: void Add_To_Stack(const QString& messageText); };\n\
void remember(InputLine& line, const QString& text) { line.Add_To_Stack(text); }\n")
# plant | the symbol its link must miss (none: it must link)
set(plants "clean|" "hand_function|LinkFinder::linkAt" "hand_member|InputLine::Add_To_Stack")

set(src "${WORK}/link/src")
set(project "cmake_minimum_required(VERSION 3.25)\nproject(layering_link LANGUAGES CXX)\n\
set(CMAKE_CXX_STANDARD 20)\n\
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network PrintSupport Multimedia)\n\
find_package(PkgConfig REQUIRED)\n\
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-xinput xcb-ewmh xcb-icccm)\n\
add_library(ztchat_protocol STATIC IMPORTED)\n\
set_target_properties(ztchat_protocol PROPERTIES IMPORTED_LOCATION \"${PROTOCOL_LIB}\")\n\
target_link_libraries(ztchat_protocol INTERFACE\n\
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::PrintSupport Qt6::Multimedia PkgConfig::XCB)\n")
file(WRITE "${src}/main.cpp" "int main() { return 0; }\n")
foreach(p IN LISTS plants)
  string(REPLACE "|" ";" fields "${p}")
  list(GET fields 0 name)
  file(WRITE "${src}/${name}.cpp" "${plant_${name}}")
  string(APPEND project "add_library(${name}_plant STATIC ${name}.cpp)\n\
target_include_directories(${name}_plant PRIVATE \"${CLIENT}\")\n\
target_link_libraries(${name}_plant PRIVATE Qt6::Core)\n\
add_executable(${name}_link main.cpp)\n\
target_link_libraries(${name}_link PRIVATE \"$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_plant,ztchat_protocol>\")\n")
endforeach()
file(WRITE "${src}/CMakeLists.txt" "${project}")
set(make_program "")
if(MAKE_PROGRAM)
  set(make_program "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S "${src}" -B "${WORK}/link/build" -G "${GENERATOR}" ${make_program}
                        "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}" "-DQt6_DIR=${Qt6_DIR}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  list(APPEND failures "the link's project does not configure: ${out}")
else()
  foreach(p IN LISTS plants)
    string(REPLACE "|" ";" fields "${p}")
    list(GET fields 0 name)
    list(GET fields 1 symbol)
    execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK}/link/build" --target ${name}_link
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT symbol)
      if(NOT rc EQUAL 0)
        list(APPEND failures "the clean plant does not link: ${out}")
      endif()
    elseif(rc EQUAL 0)
      list(APPEND failures "linked: ${name}, which calls ${symbol} declared by hand")
    elseif(NOT out MATCHES "(undefined reference to|undefined symbol:) [`']?${symbol}\\(")
      list(APPEND failures "${name} fails, but not on the missing ${symbol}: ${out}")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE "${WORK}")

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "the layering check misses:\n${text}")
endif()
