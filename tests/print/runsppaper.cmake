# Prints a job with special pages and checks the paper size the job ticket gives each of them.
#   -DKWHOST=<program> -DROOT=<machine root, emptied first> -DSRC=<this folder>
#   -DARGS=<arguments of "kwhost print", |-separated; @SRC@ stands for this folder>
#   -DSIZES=<the ticket's media sizes in the order of the special pages, |-separated, each
#           x-dimension "x" y-dimension in hundredths of a millimetre>
#   -DBEFORE=<arguments> (optional): a kwhost run made first on the same machine root, such as
#   "preferences" with a script that adds the special pages; it must succeed
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../host/kwhostrun.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/jobticket.cmake")
# ROOT is the test's own folder in the build tree; an empty or relative name would put the
# machine's files at the filesystem's root or beside the caller, and is refused.
if(NOT IS_ABSOLUTE "${ROOT}" OR ROOT STREQUAL "/")
  message(FATAL_ERROR "ROOT must name the test's own folder; it is '${ROOT}'")
endif()
file(REMOVE_RECURSE "${ROOT}")
file(MAKE_DIRECTORY "${ROOT}")
if(DEFINED BEFORE)
  kwpf_run_kwhost("${ROOT}" "${BEFORE}" out)
endif()
set(job "${ROOT}/job.ps")
kwpf_run_kwhost("${ROOT}" "print|${ARGS}" out -j "${job}")
file(READ "${job}" content)
kwpf_job_ticket("${content}" ticket)

# One entry per media collection of the ticket: its size, or "none" when it gives none.
string(REGEX MATCHALL "<media-col syntax=\"collection\">.*</media-col>" cols "${ticket}")
string(REPLACE "</media-col>" "</media-col>;" cols "${cols}")
set(actual "")
foreach(col IN LISTS cols)
  if(NOT col MATCHES "<media-col")
    continue()
  endif()
  if(col MATCHES "<x-dimension syntax=\"[a-z]+\">([0-9]+)</x-dimension>[^<]*<y-dimension syntax=\"[a-z]+\">([0-9]+)</y-dimension>")
    list(APPEND actual "${CMAKE_MATCH_1}x${CMAKE_MATCH_2}")
  else()
    list(APPEND actual "none")
  endif()
endforeach()
string(REPLACE "|" ";" expected "${SIZES}")
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "the ticket's paper sizes are ${actual}, expected ${expected}\n${ticket}")
endif()
message(STATUS "paper sizes of the special pages: ${actual}")
