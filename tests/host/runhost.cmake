# Runs kwhost commands one after the other on a fresh machine root and compares what each one
# prints with a reviewed expected file.
#   -DKWHOST=<program> -DROOT=<machine root folder, emptied first> -DSTEPS=<n>
#   -DSRC=<the tests' source folder>
#   -DSEED=<folder> (optional): its contents are copied into the machine root first
#   for each step i: -DARGS<i>=<arguments, |-separated; @ROOT@ and @SRC@ stand for the two
#                    folders, in the arguments and in the output compared>
#                    -DOUT<i>=<expected stdout file> (optional: stdout is not compared)
#                    -DERR<i>=<expected stderr file> (optional: stderr must then match)
#                    -DRC<i>=<expected exit status> (default 0)
#                    -DREMOVE<i>=<file of the machine root, relative> (optional: removed after
#                    the step)
#                    -DEMPTY<i>=<folders of the machine root, relative, ,-separated> (optional:
#                    none may hold a file after the step)
# With KWHOST_UPDATE_EXPECTED set in the environment, differing expected files are rewritten
# from the actual output (review them with git diff before keeping them).
cmake_minimum_required(VERSION 3.25)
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

function(compare_text what actual expectedFile)
  string(REPLACE "${ROOT}" "@ROOT@" actual "${actual}")
  string(REPLACE "${SRC}" "@SRC@" actual "${actual}")
  set(expected "")
  if(EXISTS "${expectedFile}")
    file(READ "${expectedFile}" expected)
  endif()
  if(NOT actual STREQUAL expected AND DEFINED ENV{KWHOST_UPDATE_EXPECTED})
    file(WRITE "${expectedFile}" "${actual}")
    message(STATUS "rewrote ${expectedFile}")
  elseif(NOT actual STREQUAL expected)
    file(WRITE "${ROOT}/actual.txt" "${actual}")
    execute_process(COMMAND diff -u "${expectedFile}" "${ROOT}/actual.txt" OUTPUT_VARIABLE difference)
    message(FATAL_ERROR "${what} differs from ${expectedFile}:\n${difference}")
  endif()
endfunction()

foreach(i RANGE 1 ${STEPS})
  string(REPLACE "|" ";" arguments "${ARGS${i}}")
  string(REPLACE "@ROOT@" "${ROOT}" arguments "${arguments}")
  string(REPLACE "@SRC@" "${SRC}" arguments "${arguments}")
  execute_process(COMMAND "${KWHOST}" --machine-root "${ROOT}" ${arguments}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(expectedRc 0)
  if(DEFINED RC${i})
    set(expectedRc ${RC${i}})
  endif()
  if(NOT rc STREQUAL expectedRc)
    message(FATAL_ERROR "step ${i} (kwhost ${arguments}) exited with ${rc}, not ${expectedRc}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  if(DEFINED OUT${i})
    compare_text("stdout of step ${i} (kwhost ${arguments})" "${out}" "${OUT${i}}")
  endif()
  if(DEFINED ERR${i})
    compare_text("stderr of step ${i} (kwhost ${arguments})" "${err}" "${ERR${i}}")
  elseif(NOT err STREQUAL "")
    message(FATAL_ERROR "step ${i} (kwhost ${arguments}) wrote to stderr:\n${err}")
  endif()
  if(DEFINED EMPTY${i})
    string(REPLACE "," ";" folders "${EMPTY${i}}")
    foreach(folder ${folders})
      file(GLOB_RECURSE left LIST_DIRECTORIES false "${ROOT}/${folder}/*")
      if(left)
        message(FATAL_ERROR "step ${i} (kwhost ${arguments}) left files in ${folder}: ${left}")
      endif()
    endforeach()
  endif()
  if(DEFINED REMOVE${i})
    if(NOT EXISTS "${ROOT}/${REMOVE${i}}")
      message(FATAL_ERROR "step ${i} left no ${REMOVE${i}} to remove")
    endif()
    file(REMOVE "${ROOT}/${REMOVE${i}}")
  endif()
endforeach()
