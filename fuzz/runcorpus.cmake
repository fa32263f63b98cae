# Runs a fuzz target once over every input of its seed corpus, with a temporary folder of its
# own, and fails when the run failed or left anything in that folder (a machine root it made).
#   -DTARGET=<program> -DCORPUS=<seed corpus folder> -DTEMP=<temporary folder, emptied first>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${TEMP}")
file(MAKE_DIRECTORY "${TEMP}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${TEMP}" "${TARGET}" -runs=0 "${CORPUS}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TARGET} failed over ${CORPUS} (${rc})")
endif()
file(GLOB left "${TEMP}/*")
if(left)
  message(FATAL_ERROR "${TARGET} left in its temporary folder: ${left}")
endif()
