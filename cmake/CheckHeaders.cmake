# Checks that headers stay light: each one is preprocessed on its own and must not reach any of
# the forbidden headers. A failure names the header and the include chain that reached it.
#
#   cmake -DCOMPILER=c++ [-DCOMPILER_ID=GNU|Clang] -DINCLUDES=dir|dir -DROOT=src -DHEADERS=a.h|b.h -DFORBIDDEN=x.hpp|y.h
#         [-DALLOWED=a.h|...] -P CheckHeaders.cmake
#
# FORBIDDEN entries match the end of an included path ("nlohmann/json.hpp", "/SDL.h"); ALLOWED
# headers are skipped (they describe fields, or are the engine's own SDL plumbing).
cmake_minimum_required(VERSION 3.25)

foreach(var COMPILER INCLUDES ROOT HEADERS FORBIDDEN)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckHeaders: ${var} is not set")
  endif()
endforeach()
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" headers "${HEADERS}")
string(REPLACE "|" ";" forbidden "${FORBIDDEN}")
string(REPLACE "|" ";" allowed "${ALLOWED}")

set(flags -std=c++20)
# g++ can skip expanding macros while it follows the includes; clang has no such switch.
set(directives_only -fdirectives-only)
if(COMPILER_ID STREQUAL "Clang")
  set(directives_only "")
endif()
foreach(dir ${includes})
  list(APPEND flags "-I${dir}")
endforeach()

set(failures "")
set(checked 0)
foreach(header ${headers})
  if(header IN_LIST allowed)
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  # -H lists every header reached, one a line, with a dot per level of nesting.
  string(MAKE_C_IDENTIFIER "${header}" id)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/header-checks/${id}.cpp")
  file(WRITE "${source}" "#include \"${header}\"\n")
  execute_process(
    COMMAND ${COMPILER} ${flags} -E ${directives_only} -H -x c++ "${source}"
    OUTPUT_QUIET ERROR_VARIABLE tree RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(APPEND failures "${header}: does not preprocess on its own:\n${tree}\n")
    continue()
  endif()
  # Walk the tree (slow in CMake) only when a forbidden name occurs in it.
  set(suspect FALSE)
  foreach(bad ${forbidden})
    string(FIND "${tree}" "${bad}\n" at)
    if(at GREATER -1)
      set(suspect TRUE)
    endif()
  endforeach()
  if(NOT suspect)
    continue()
  endif()
  string(REPLACE "\n" ";" lines "${tree}")
  set(chain "")  # the path from the header down to the current line
  foreach(line ${lines})
    if(NOT line MATCHES "^(\\.+) (.+)$")
      continue()
    endif()
    string(LENGTH "${CMAKE_MATCH_1}" depth)
    set(path "${CMAKE_MATCH_2}")
    math(EXPR keep "${depth} - 1")
    list(SUBLIST chain 0 ${keep} chain)
    string(REGEX REPLACE "^${ROOT}/" "" shown "${path}")
    list(APPEND chain "${shown}")
    foreach(bad ${forbidden})
      string(LENGTH "${bad}" badLength)
      string(LENGTH "${path}" pathLength)
      if(pathLength LESS badLength)
        continue()
      endif()
      math(EXPR from "${pathLength} - ${badLength}")
      string(SUBSTRING "${path}" ${from} -1 tail)
      if(tail STREQUAL bad)
        list(JOIN chain " > " shownChain)
        string(APPEND failures "${header} reaches ${bad}: ${shownChain}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Headers that must stay light reach a heavy header:\n${failures}")
endif()
message(STATUS "${checked} headers checked; none reaches ${FORBIDDEN}")
