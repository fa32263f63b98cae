# Runs "kwhost preferences" (or properties) with a script on a fresh machine root, writing a
# picture of every page and dialog shown: what it prints must equal expected/<NAME>.txt and each
# picture it names (picture=FILE) expected/<NAME>/FILE.
#   -DKWHOST=<program> -DROOT=<machine root, emptied first> -DSRC=<this folder> -DNAME=<name>
#   -DARGS=<arguments, |-separated; @SRC@ stands for this folder, @ROOT@ for the machine root>
#   -DBEFORE=<arguments> (optional): a kwhost run made first on the same machine root, such as
#   "set" writing the DEVMODE file that ARGS opens; it must succeed, its output is not compared
#   -DSEED=<folder> (optional): copied into the machine root first, such as a file the script opens
# With KWHOST_UPDATE_EXPECTED set in the environment, differing files are rewritten (look at the
# pictures before keeping them).
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/kwhostrun.cmake")
# ROOT is the test's own folder in the build tree; an empty or relative name would put the
# machine's files at the filesystem's root or beside the caller, and is refused.
if(NOT IS_ABSOLUTE "${ROOT}" OR ROOT STREQUAL "/")
  message(FATAL_ERROR "ROOT must name the test's own folder; it is '${ROOT}'")
endif()
file(REMOVE_RECURSE "${ROOT}")
file(MAKE_DIRECTORY "${ROOT}")
if(DEFINED SEED)
  file(COPY "${SEED}/" DESTINATION "${ROOT}")
endif()
if(DEFINED BEFORE)
  kwpf_run_kwhost("${ROOT}" "${BEFORE}" out)
endif()
kwpf_run_kwhost("${ROOT}" "${ARGS}" out --png "${ROOT}/pictures")
set(update FALSE)
if(DEFINED ENV{KWHOST_UPDATE_EXPECTED})
  set(update TRUE)
endif()
set(expectedText "${SRC}/expected/${NAME}.txt")
set(expected "")
if(EXISTS "${expectedText}")
  file(READ "${expectedText}" expected)
endif()
if(NOT out STREQUAL expected)
  if(update)
    file(WRITE "${expectedText}" "${out}")
  else()
    file(WRITE "${ROOT}/actual.txt" "${out}")
    execute_process(COMMAND diff -u "${expectedText}" "${ROOT}/actual.txt" OUTPUT_VARIABLE difference)
    message(FATAL_ERROR "the output differs from ${expectedText}:\n${difference}")
  endif()
endif()
string(REGEX MATCHALL "picture=[^\n]*" pictures "${out}")
foreach(line ${pictures})
  string(REPLACE "picture=" "" picture "${line}")
  set(actual "${ROOT}/pictures/${picture}")
  set(wanted "${SRC}/expected/${NAME}/${picture}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${actual}" "${wanted}" RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    if(update)
      file(MAKE_DIRECTORY "${SRC}/expected/${NAME}")
      file(COPY_FILE "${actual}" "${wanted}")
    else()
      message(FATAL_ERROR "${picture} differs from ${wanted} (the picture is ${actual})")
    endif()
  endif()
endforeach()
