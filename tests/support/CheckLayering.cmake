# Fails when a file of the protocol folder reaches into the window's layers: window/, dialogs/,
# handlers/ or automation/ of the client. Three guards, each proving one thing:
# - The compiler's own dependencies. Every file of the folder (.cpp, .h, .hpp, subfolders too) is
#   preprocessed with -M and the flags the build compiles the folder with (compile_commands.json);
#   a file it reads whose real path lies in one of those folders fails the check, whatever the
#   include's spelling: a macro, a relative path, a link, another header in between. It sees the
#   branches of #if that the build takes. A file that does not preprocess fails too, since what it
#   would read is unknown.
# - The text. An include line naming one of those folders fails even where the compiler would not
#   find it, and so does any mention of a window class (frm...), in a comment as well.
# - The link, outside this script: connection/ with what lies beneath it (platform/, settings/)
#   is the library ztchat_protocol, linked whole, every object of it, into ztchat_protocol_tests
#   with nothing of the windows. A call into their code with no include, a function or class
#   declared by hand, is an undefined symbol there and fails the build.
# Not proved: the windows' code copied into the folder; a call declared by hand in an inline
# function or template of a header that no file of the library compiles; a reach at run time
# through an interface the folder declares (as the link's owner is).
# Run as: cmake -DDIR=<CLIENT/connection> -DCOMPILE_COMMANDS=<build/compile_commands.json>
#   [-DCLIENT=<CLIENT>, the parent of DIR by default] [-DFLAGS_FROM=<folder whose compile command
#   gives the flags, DIR by default>] -P CheckLayering.cmake
cmake_minimum_required(VERSION 3.25) # a folder linked in is not searched as part of the folder
file(GLOB_RECURSE files "${DIR}/*.h" "${DIR}/*.hpp" "${DIR}/*.cpp")
if(NOT files)
  message(FATAL_ERROR "no sources in ${DIR}")
endif()
if(NOT CLIENT)
  get_filename_component(CLIENT "${DIR}" DIRECTORY)
endif()
if(NOT FLAGS_FROM)
  set(FLAGS_FROM "${DIR}")
endif()
if(NOT EXISTS "${COMPILE_COMMANDS}")
  message(FATAL_ERROR "no compile commands at '${COMPILE_COMMANDS}': configure the build first")
endif()
set(layers "(window|dialogs|handlers|automation)/")
set(bad "")
function(regex_of path out)
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" esc "${path}")
  set(${out} "${esc}" PARENT_SCOPE)
endfunction()

foreach(f IN LISTS files)
  file(STRINGS "${f}" lines REGEX "#[ \t]*include[ \t]*[<\"]([^\">]*/)?${layers}|frm[A-Z]")
  foreach(l IN LISTS lines)
    list(APPEND bad "${f}: ${l}")
  endforeach()
endforeach()

# The build's command for a file of FLAGS_FROM, less its source, output and dependency file.
regex_of("${FLAGS_FROM}" flags_from)
file(READ "${COMPILE_COMMANDS}" db)
string(JSON count LENGTH "${db}")
set(command "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON source GET "${db}" ${i} file)
    if(source MATCHES "^${flags_from}/")
      string(JSON command GET "${db}" ${i} command)
      string(JSON workdir GET "${db}" ${i} directory)
      break()
    endif()
  endforeach()
endif()
if(NOT command)
  message(FATAL_ERROR "${COMPILE_COMMANDS} compiles nothing of ${FLAGS_FROM}")
endif()
separate_arguments(words UNIX_COMMAND "${command}")
set(flags "")
set(skip_next FALSE)
foreach(w IN LISTS words)
  if(skip_next)
    set(skip_next FALSE)
  elseif(w MATCHES "^-(o|c|MF|MT|MQ)$")
    set(skip_next TRUE)
  elseif(NOT w MATCHES "^-(MD|MMD)$")
    list(APPEND flags "${w}")
  endif()
endforeach()

file(REAL_PATH "${CLIENT}" client)
regex_of("${client}" client)
foreach(f IN LISTS files)
  set(lang "")
  if(f MATCHES "\\.(h|hpp)$")
    set(lang -x c++)
  endif()
  execute_process(COMMAND ${flags} -M ${lang} "${f}" WORKING_DIRECTORY "${workdir}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE rule ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REGEX MATCH "[^\n]*error[^\n]*" err "${err}")
    list(APPEND bad "${f}: does not preprocess: ${err}")
    continue()
  endif()
  # "target: dep dep \ <newline> dep ...", blanks in names escaped.
  string(REPLACE "\\\n" " " rule "${rule}")
  string(REGEX REPLACE "^[^:]*:" "" rule "${rule}")
  separate_arguments(deps UNIX_COMMAND "${rule}")
  foreach(d IN LISTS deps)
    file(REAL_PATH "${d}" real BASE_DIRECTORY "${workdir}")
    if(real MATCHES "^${client}/${layers}")
      list(APPEND bad "${f}: the compiler reads ${real}")
    endif()
  endforeach()
endforeach()

if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "the protocol folder reaches into the window:\n${text}")
endif()
