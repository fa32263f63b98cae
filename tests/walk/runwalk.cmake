# One walk on a fresh machine root (see CMakeLists.txt), then a print with the settings the walk
# kept.
#   -DKWHOST=<program> -DROOT=<machine root, emptied first> -DPRINTER=<sample printer>
#   -DSHEET=preferences|properties -DLEAST=<choices the walk must at least try>
#   -DBEFORE=<kwhost set arguments, |-separated, run first; empty: none>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${ROOT}")
file(MAKE_DIRECTORY "${ROOT}")
set(machine --machine-root "${ROOT}/machine")

if(NOT BEFORE STREQUAL "")
  string(REPLACE "|" ";" before "${BEFORE}")
  execute_process(COMMAND "${KWHOST}" ${machine} set "${PRINTER}" ${before}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "kwhost set ${PRINTER} ${before} exited with ${rc}:\n${out}${err}")
  endif()
endif()

# What a person has set before the walk: the walk must leave it as it was.
set(settings_command "${KWHOST}" ${machine} devmode "${PRINTER}")
execute_process(COMMAND ${settings_command} OUTPUT_VARIABLE settings_before ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "kwhost devmode ${PRINTER} before the walk exited with ${rc}:\n${settings_before}${err}")
endif()

execute_process(COMMAND "${KWHOST}" ${machine} ${SHEET} "${PRINTER}" --walk -f JobType
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(WRITE "${ROOT}/walk.txt" "${out}${err}")
string(REGEX MATCH "choices=([0-9]+)" ignored "${out}")
set(choices "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "FINDING[^\n]*" findings "${out}")
string(REGEX MATCH "error=[^\n]*" failure "${out}")
message(STATUS "${PRINTER} ${SHEET}: ${choices} choices tried (the walk: ${ROOT}/walk.txt)")
if(NOT rc STREQUAL "0" OR findings OR failure)
  string(REPLACE ";" "\n" findings "${findings}")
  message(FATAL_ERROR "the walk of ${PRINTER} (${SHEET}) exited with ${rc}:\n${findings}\n${failure}\n${err}")
endif()
if(choices STREQUAL "" OR choices LESS LEAST)
  message(FATAL_ERROR "the walk of ${PRINTER} (${SHEET}) tried ${choices} choices, fewer than ${LEAST}")
endif()
# Each kept choice was printed: at least the settings before the first choice and one after it.
string(REGEX MATCH "jobs=([0-9]+)" ignored "${out}")
if(CMAKE_MATCH_1 STREQUAL "" OR CMAKE_MATCH_1 LESS 2)
  message(FATAL_ERROR "the walk of ${PRINTER} (${SHEET}) printed ${CMAKE_MATCH_1} jobs of the kept choices")
endif()

# What the walk kept prints: the walk prints it with a new kwhost on its copy of the machine.
if(SHEET STREQUAL "preferences")
  string(FIND "${out}" "[print of the kept settings]" at)
  if(at LESS 0)
    message(FATAL_ERROR "the walk of ${PRINTER} did not print the settings it kept")
  endif()
  string(SUBSTRING "${out}" ${at} -1 printed)
  if(NOT printed MATCHES "pages=[1-9]")
    message(FATAL_ERROR "the settings the walk kept on ${PRINTER} do not print:\n${printed}")
  endif()
endif()

# The person's own settings are as they were before the walk.
execute_process(COMMAND ${settings_command} OUTPUT_VARIABLE settings_after ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0" OR NOT settings_after STREQUAL settings_before)
  file(WRITE "${ROOT}/settings-before.txt" "${settings_before}")
  file(WRITE "${ROOT}/settings-after.txt" "${settings_after}${err}")
  message(FATAL_ERROR "the walk of ${PRINTER} (${SHEET}) changed the user's settings (${ROOT}/settings-before.txt, settings-after.txt)")
endif()
