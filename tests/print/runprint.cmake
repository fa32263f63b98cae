# Prints one job with kwhost on a fresh machine root, compares the job with a reviewed file and
# has Ghostscript interpret its PostScript.
#   -DKWHOST=<program> -DROOT=<machine root, emptied first> -DSRC=<this folder>
#   -DARGS=<arguments of "kwhost print", |-separated; @SRC@ stands for this folder>
#   -DEXPECTED=<the reviewed job> -DPAGES=<pages Ghostscript must count>
#   -DGHOSTSCRIPT=<gs, or empty to skip the interpretation>
#   -DXMLLINT=<xmllint, when the job must begin with an XML ticket ahead of its job header>
#   -DPNG_PAGE=<n> (optional): Ghostscript also draws page n at 40 dpi, which must equal the reviewed
#   picture expected/<name>-page-<n>.png (the name is that of EXPECTED without .ps)
# Volatile parts of the job are masked before the comparison: dates and times, the user, the
# host's name and its addresses. With KWHOST_UPDATE_EXPECTED set in the environment a differing
# expected file is rewritten (review it with git diff before keeping it).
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
set(job "${ROOT}/job.ps")
execute_process(COMMAND "${KWHOST}" --machine-root "${ROOT}" print ${arguments} -j "${job}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "kwhost print ${arguments} exited with ${rc}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT EXISTS "${job}")
  message(FATAL_ERROR "kwhost print wrote no job file\nstdout:\n${out}")
endif()

file(READ "${job}" actual)
cmake_host_system_information(RESULT host QUERY HOSTNAME)
string(REGEX REPLACE "%%CreationDate: [^\r\n]*" "%%CreationDate: @DATE@" actual "${actual}")
string(REGEX REPLACE "[0-9][0-9][0-9][0-9][/-][0-9][0-9][/-][0-9][0-9]" "@DATE@" actual "${actual}")
string(REGEX REPLACE "[0-9][0-9][/.-][0-9][0-9][/.-][0-9][0-9][0-9][0-9]" "@DATE@" actual "${actual}")
string(REGEX REPLACE "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]" "@TIME@" actual "${actual}")
string(REGEX REPLACE "[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+" "@IPV4@" actual "${actual}")
if(host)
  string(REPLACE "${host}" "@HOST@" actual "${actual}")
endif()
set(expected "")
if(EXISTS "${EXPECTED}")
  file(READ "${EXPECTED}" expected)
endif()
if(NOT actual STREQUAL expected AND DEFINED ENV{KWHOST_UPDATE_EXPECTED})
  file(WRITE "${EXPECTED}" "${actual}")
  message(STATUS "rewrote ${EXPECTED}")
elseif(NOT actual STREQUAL expected)
  file(WRITE "${ROOT}/actual.ps" "${actual}")
  execute_process(COMMAND diff -u --strip-trailing-cr "${EXPECTED}" "${ROOT}/actual.ps" OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "the job differs from ${EXPECTED}:\n${difference}")
endif()

# The job ticket: everything ahead of the job header's universal exit language must be one
# well-formed XML document.
if(XMLLINT)
  include("${CMAKE_CURRENT_LIST_DIR}/jobticket.cmake")
  kwpf_job_ticket("${actual}" ticket)
  if(NOT ticket MATCHES "^<\\?xml")
    message(FATAL_ERROR "the job does not begin with an XML ticket")
  endif()
  file(WRITE "${ROOT}/ticket.xml" "${ticket}")
  execute_process(COMMAND "${XMLLINT}" --noout "${ROOT}/ticket.xml" ERROR_VARIABLE xmlErr RESULT_VARIABLE xmlRc)
  if(NOT xmlRc STREQUAL "0")
    message(FATAL_ERROR "libxml2 cannot parse the job ticket:\n${xmlErr}")
  endif()
endif()

if(NOT GHOSTSCRIPT)
  message(STATUS "Ghostscript not found: the job is not interpreted")
  return()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/jobdocument.cmake")
kwpf_write_job_document("${actual}" "${ROOT}/document.ps")
execute_process(COMMAND "${GHOSTSCRIPT}" -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox "${ROOT}/document.ps"
                OUTPUT_VARIABLE gsOut ERROR_VARIABLE gsErr RESULT_VARIABLE gsRc)
if(NOT gsRc STREQUAL "0" OR gsOut MATCHES "Error" OR gsErr MATCHES "Error")
  message(FATAL_ERROR "Ghostscript failed on the job (${gsRc}):\n${gsOut}\n${gsErr}")
endif()
string(REGEX MATCHALL "%%BoundingBox:" boxes "${gsErr}")
list(LENGTH boxes pages)
if(NOT pages EQUAL PAGES)
  message(FATAL_ERROR "Ghostscript counted ${pages} pages, not ${PAGES}:\n${gsErr}")
endif()

if(DEFINED PNG_PAGE AND NOT PNG_PAGE STREQUAL "")
  string(REGEX REPLACE "\\.ps$" "-page-${PNG_PAGE}.png" expectedPicture "${EXPECTED}")
  set(picture "${ROOT}/page-${PNG_PAGE}.png")
  execute_process(COMMAND "${GHOSTSCRIPT}" -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r40
                          -dTextAlphaBits=4 -dGraphicsAlphaBits=4 -dFirstPage=${PNG_PAGE} -dLastPage=${PNG_PAGE}
                          "-sOutputFile=${picture}" "${ROOT}/document.ps"
                  OUTPUT_VARIABLE gsOut ERROR_VARIABLE gsErr RESULT_VARIABLE gsRc)
  if(NOT gsRc STREQUAL "0" OR NOT EXISTS "${picture}")
    message(FATAL_ERROR "Ghostscript could not draw page ${PNG_PAGE} (${gsRc}):\n${gsOut}\n${gsErr}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${picture}" "${expectedPicture}" RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    if(DEFINED ENV{KWHOST_UPDATE_EXPECTED})
      file(COPY_FILE "${picture}" "${expectedPicture}")
    else()
      message(FATAL_ERROR "page ${PNG_PAGE} as Ghostscript draws it (${picture}) differs from ${expectedPicture}")
    endif()
  endif()
endif()
