# Prints the test page on every paper a sample printer offers, one job a paper chosen with the
# PaperSize setting, and checks that each job prints on that paper: a PostScript job's sheets as
# Ghostscript sets them up, a PCL job's page pictures (jobpaper.cmake).
#   -DKWHOST=<program> -DROOT=<machine root, emptied first> -DPRINTER=<sample printer>
#   -DGHOSTSCRIPT=<gs, for a PostScript printer; empty for a PCL one> -DSHARD=<k> -DSHARDS=<n>: the
#   papers k, k+n, k+2n ... of the list
#   -DSETTINGS=<FEATURE=OPTION changes each job needs besides its paper, |-separated, or empty>
# The papers offered are the PaperSize setting's options (the list kwhost names when it refuses an
# unknown one); their sizes are those the printer gives applications for the same papers
# (DeviceCapabilities: DC_PAPERNAMES and DC_PAPERSIZE, which list them in the same order).
cmake_minimum_required(VERSION 3.25)
# ROOT is the test's own folder in the build tree; an empty or relative name would put the
# machine's files at the filesystem's root or beside the caller, and is refused.
if(NOT IS_ABSOLUTE "${ROOT}" OR ROOT STREQUAL "/")
  message(FATAL_ERROR "ROOT must name the test's own folder; it is '${ROOT}'")
endif()
file(REMOVE_RECURSE "${ROOT}")
file(MAKE_DIRECTORY "${ROOT}")
include("${CMAKE_CURRENT_LIST_DIR}/jobpaper.cmake")
string(REPLACE "|" ";" settings "${SETTINGS}")

execute_process(COMMAND "${KWHOST}" --machine-root "${ROOT}/machine" caps "${PRINTER}" papernames papersize
                OUTPUT_VARIABLE caps ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "kwhost caps ${PRINTER} exited with ${rc}:\n${err}")
endif()
string(REGEX MATCH "DC_PAPERNAMES[^\n]*\n(  \"[^\n]*\"\n)*" names "${caps}")
string(REGEX MATCHALL "  \"[^\n]*\"" names "${names}")
string(REGEX MATCH "DC_PAPERSIZE[^\n]*\n(  [0-9]+ x [0-9]+\n)*" sizes "${caps}")
string(REGEX MATCHALL "[0-9]+ x [0-9]+" sizes "${sizes}")

execute_process(COMMAND "${KWHOST}" --machine-root "${ROOT}/machine" set "${PRINTER}" PaperSize=?
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT err MATCHES "valid: ([^\n]*)")
  message(FATAL_ERROR "kwhost does not name the papers of ${PRINTER}:\n${out}\n${err}")
endif()
string(REPLACE ", " ";" papers "${CMAKE_MATCH_1}")
list(LENGTH papers paperCount)
list(LENGTH sizes sizeCount)
list(LENGTH names nameCount)
if(paperCount EQUAL 0 OR sizeCount LESS paperCount OR NOT nameCount EQUAL sizeCount)
  message(FATAL_ERROR "${PRINTER} offers ${paperCount} papers, applications ${nameCount} names and ${sizeCount} sizes")
endif()

set(failures "")
math(EXPR last "${paperCount} - 1")
foreach(index RANGE ${SHARD} ${last} ${SHARDS})
  list(GET papers ${index} paper)
  list(GET sizes ${index} size)
  list(GET names ${index} name)
  string(REGEX REPLACE "^  \"(.*)\"$" "\\1" name "${name}")
  string(REGEX MATCH "([0-9]+) x ([0-9]+)" size "${size}")
  set(widthTenths ${CMAKE_MATCH_1})
  set(lengthTenths ${CMAKE_MATCH_2})
  # Every job of the shard prints on the one machine above (installing the printer anew for each
  # job took most of a job's time); each job's output goes to a folder of its own.
  set(job "${ROOT}/${paper}")
  file(MAKE_DIRECTORY "${job}")
  if(GHOSTSCRIPT)
    execute_process(COMMAND "${KWHOST}" --machine-root "${ROOT}/machine" print "${PRINTER}" ${settings} PaperSize=${paper}
                            -j "${job}/job.prn"
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  else()
    execute_process(COMMAND "${KWHOST}" --machine-root "${ROOT}/machine" print "${PRINTER}" ${settings} PaperSize=${paper}
                            Resolution=DPI300 --png "${job}/pages"
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  endif()
  if(NOT rc STREQUAL "0" OR out MATCHES "result=refused")
    string(APPEND failures "\n${paper} (${name}): kwhost exited with ${rc}\n${out}\n${err}")
    continue()
  endif()
  # The setting names the form that applications see under that name (the custom size has a
  # name of the core's own).
  set(selected "")
  if(out MATCHES "SelectedFormName: [^\n]*-> ([^\n]*)\n")
    set(selected "${CMAKE_MATCH_1}")
  endif()
  if(selected AND NOT paper STREQUAL "SpecifySize" AND NOT selected STREQUAL name)
    string(APPEND failures "\n${paper}: the selected form is ${selected}, applications see ${name} in its place")
    continue()
  endif()
  kwpf_check_job_paper("${job}" "${GHOSTSCRIPT}" ${widthTenths} ${lengthTenths} wrong)
  if(wrong)
    string(APPEND failures "\n${paper} (${name}, ${widthTenths} x ${lengthTenths} tenths of a millimetre): ${wrong}")
  else()
    # Only a failure's output is kept to be looked at.
    file(REMOVE_RECURSE "${job}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "papers of ${PRINTER} that do not print on their paper:${failures}")
endif()
