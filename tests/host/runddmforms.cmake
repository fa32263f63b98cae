# The user forms of the forms database as an outside program sees them: the sample printers are
# installed on a fresh machine root, two forms are added to the database as a user adds them
# (kwaddform), then "kwhost ddm" sets a custom size in tray 1 and lists the settings. The lines of
# the form items and of tray 1 are compared with a reviewed file.
#   -DKWHOST=<program> -DADDFORM=<kwaddform> -DROOT=<machine root, emptied first>
#   -DEXPECTED=<expected lines>
# With KWHOST_UPDATE_EXPECTED set in the environment a differing expected file is rewritten.
cmake_minimum_required(VERSION 3.25)
# ROOT is the test's own folder in the build tree; an empty or relative name would put the
# machine's files at the filesystem's root or beside the caller, and is refused.
if(NOT IS_ABSOLUTE "${ROOT}" OR ROOT STREQUAL "/")
  message(FATAL_ERROR "ROOT must name the test's own folder; it is '${ROOT}'")
endif()
file(REMOVE_RECURSE "${ROOT}")
file(MAKE_DIRECTORY "${ROOT}")
set(printer "KW-MF4500 PS")
execute_process(COMMAND "${KWHOST}" --machine-root "${ROOT}" printers OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
foreach(form "Slip|100000|150000" "Card|210000|297500")
  if(rc STREQUAL "0")
    string(REPLACE "|" ";" fields "${form}")
    execute_process(COMMAND "${ADDFORM}" "${ROOT}" "${printer}" ${fields} ERROR_VARIABLE err RESULT_VARIABLE rc)
  endif()
endforeach()
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "the forms could not be added (${rc}):\n${err}")
endif()
# Tray 1 (public numbers 1386, 1401 and 1341): 2970 by 2100, then a custom size of it.
execute_process(COMMAND "${KWHOST}" --machine-root "${ROOT}" ddm "${printer}" --set 1386=2970 1401=2100 1341=275
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0" OR NOT err STREQUAL "")
  message(FATAL_ERROR "kwhost ddm exited with ${rc}:\n${err}")
endif()
# The form widths, lengths and names (1311-1340, 1430-1439, 1536-1555) and tray 1.
string(REGEX MATCHALL "(^|\n)(131[1-9]|13[23][0-9]|134[01]|143[0-9]|15[34][0-9]|155[0-5]|1386|1401)\t[^\n]*" lines "${out}")
set(actual "")
foreach(line ${lines})
  string(STRIP "${line}" line)
  string(APPEND actual "${line}\n")
endforeach()
set(expected "")
if(EXISTS "${EXPECTED}")
  file(READ "${EXPECTED}" expected)
endif()
if(NOT actual STREQUAL expected AND DEFINED ENV{KWHOST_UPDATE_EXPECTED})
  file(WRITE "${EXPECTED}" "${actual}")
  message(STATUS "rewrote ${EXPECTED}")
elseif(NOT actual STREQUAL expected)
  file(WRITE "${ROOT}/actual.txt" "${actual}")
  execute_process(COMMAND diff -u "${EXPECTED}" "${ROOT}/actual.txt" OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "the form items differ from ${EXPECTED}:\n${difference}")
endif()
