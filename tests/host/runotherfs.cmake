# kwhost on a machine root of another filesystem than the build (/dev/shm): installing the
# sample's libraries cannot link them there and copies them instead. The first command of a
# fresh machine root lists the printers as on any other root, and a print then succeeds.
#   -DKWHOST=<kwhost> -DEXPECTED=<expected printers list> -DBUILD=<a folder of the build>
cmake_minimum_required(VERSION 3.25)
set(shm "/dev/shm")
if(NOT IS_DIRECTORY "${shm}")
  message("no ${shm}: nothing to run")
  return()
endif()
execute_process(COMMAND stat -c %d "${shm}" OUTPUT_VARIABLE shmDevice OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND stat -c %d "${BUILD}" OUTPUT_VARIABLE buildDevice OUTPUT_STRIP_TRAILING_WHITESPACE)
if(shmDevice STREQUAL buildDevice)
  message("${shm} is on the build's filesystem: nothing to run")
  return()
endif()
# A folder of this run's own; it is the only thing the test writes and removes there.
execute_process(COMMAND mktemp -d "${shm}/kwpf-otherfs-XXXXXX" OUTPUT_VARIABLE root
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR root STREQUAL "" OR NOT IS_DIRECTORY "${root}")
  message(FATAL_ERROR "cannot make a folder of its own in ${shm}")
endif()
execute_process(COMMAND "${KWHOST}" --machine-root "${root}" printers
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
set(failure "")
file(READ "${EXPECTED}" expected)
if(NOT rc EQUAL 0)
  set(failure "kwhost printers exited with ${rc}: ${err}")
elseif(NOT out STREQUAL expected)
  set(failure "kwhost printers printed:\n${out}\nexpected:\n${expected}")
else()
  execute_process(COMMAND "${KWHOST}" --machine-root "${root}" print "KW-MF4500 PCL"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    set(failure "kwhost print exited with ${rc}: ${err}")
  endif()
endif()
file(REMOVE_RECURSE "${root}")
if(failure)
  message(FATAL_ERROR "${failure}")
endif()
