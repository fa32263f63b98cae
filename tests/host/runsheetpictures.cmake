# Runs one kwhost sheet command (preferences or properties) with a script on a fresh machine
# root, compares what it prints with a reviewed file and the pictures it writes with reviewed
# pictures (byte for byte: the same build draws the same pixels).
#   -DKWHOST=<program> -DROOT=<machine root, emptied first> -DSRC=<this folder>
#   -DARGS=<arguments, |-separated; @SRC@ stands for this folder> -DOUT=<expected stdout file>
#   -DNAME=<prefix of the reviewed pictures> -DPICTURES=<picture names, ,-separated>
# The reviewed pictures are expected/<NAME>-<picture>.png. With KWHOST_UPDATE_EXPECTED set in
# the environment differing files are rewritten (look at every picture before keeping it).
cmake_minimum_required(VERSION 3.25)
# ROOT is the test's own folder in the build tree; an empty or relative name would put the
# machine's files at the filesystem's root or beside the caller, and is refused.
if(NOT IS_ABSOLUTE "${ROOT}" OR ROOT STREQUAL "/")
  message(FATAL_ERROR "ROOT must name the test's own folder; it is '${ROOT}'")
endif()
file(REMOVE_RECURSE "${ROOT}")
file(MAKE_DIRECTORY "${ROOT}")
string(REPLACE "|" ";" arguments "${ARGS}")
string(REPLACE "@SRC@" "${SRC}" arguments "${arguments}")
execute_process(COMMAND "${KWHOST}" --machine-root "${ROOT}" ${arguments} --png "${ROOT}/png"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "kwhost ${arguments} exited with ${rc}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "kwhost ${arguments} wrote to stderr:\n${err}")
endif()
string(REPLACE "${SRC}" "@SRC@" out "${out}")
set(expected "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" expected)
endif()
if(NOT out STREQUAL expected)
  if(DEFINED ENV{KWHOST_UPDATE_EXPECTED})
    file(WRITE "${OUT}" "${out}")
  else()
    file(WRITE "${ROOT}/actual.txt" "${out}")
    execute_process(COMMAND diff -u "${OUT}" "${ROOT}/actual.txt" OUTPUT_VARIABLE difference)
    message(FATAL_ERROR "stdout differs from ${OUT}:\n${difference}")
  endif()
endif()
string(REPLACE "," ";" pictures "${PICTURES}")
foreach(picture ${pictures})
  set(actual "${ROOT}/png/${picture}.png")
  set(reviewed "${SRC}/expected/${NAME}-${picture}.png")
  if(NOT EXISTS "${actual}")
    message(FATAL_ERROR "no picture ${picture}.png was written")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${actual}" "${reviewed}" RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    if(DEFINED ENV{KWHOST_UPDATE_EXPECTED})
      file(COPY_FILE "${actual}" "${reviewed}")
    else()
      message(FATAL_ERROR "${picture} differs from ${reviewed} (the picture is ${actual})")
    endif()
  endif()
endforeach()
