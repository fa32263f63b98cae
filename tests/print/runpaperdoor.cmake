# Prints the test page on a paper chosen through one of the doors an application uses, and checks
# that the job prints on that paper (jobpaper.cmake):
#   DOOR=devmode: the application takes the printer's DEVMODE (after the FEATURE=OPTION changes of
#   FROM), sets its paper fields (FIELDS, for kwapppaper) and hands it to the driver, which
#   merges it into the printer's default; with FORM, the merged DEVMODE must name that form
#   (kwhost devmode -i) before the job is printed with it (kwhost print -i).
#   DOOR=dialog: the print dialog's paper (kwhost print --paper PAPER).
#   -DKWHOST=<program> -DAPPPAPER=<kwapppaper> -DROOT=<machine root, emptied first>
#   -DPRINTER=<sample printer> -DGHOSTSCRIPT=<gs, for a PostScript printer; empty for a PCL one>
#   -DFROM=<|-separated changes> -DFIELDS=<|-separated FIELD=VALUE> -DPAPER=<name> -DFORM=<name>
#   -DWIDTH=<tenths of a millimetre> -DLENGTH=<tenths of a millimetre>
cmake_minimum_required(VERSION 3.25)
# ROOT is the test's own folder in the build tree; an empty or relative name would put the
# machine's files at the filesystem's root or beside the caller, and is refused.
if(NOT IS_ABSOLUTE "${ROOT}" OR ROOT STREQUAL "/")
  message(FATAL_ERROR "ROOT must name the test's own folder; it is '${ROOT}'")
endif()
file(REMOVE_RECURSE "${ROOT}")
file(MAKE_DIRECTORY "${ROOT}")
include("${CMAKE_CURRENT_LIST_DIR}/jobpaper.cmake")
string(REPLACE "|" ";" from "${FROM}")
string(REPLACE "|" ";" fields "${FIELDS}")
set(machine "${ROOT}/machine")

function(run)
  execute_process(COMMAND "${KWHOST}" --machine-root "${machine}" ${ARGN}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc STREQUAL "0" OR out MATCHES "result=refused")
    message(FATAL_ERROR "kwhost ${ARGN} exited with ${rc}:\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(door "")
if(DOOR STREQUAL "devmode")
  # The DEVMODE as the driver hands it to applications: validated, as printing preferences leave it.
  run(set "${PRINTER}" ${from} -o "${ROOT}/printer.dm")
  execute_process(COMMAND "${APPPAPER}" "${ROOT}/printer.dm" "${ROOT}/application.dm" ${fields}
                  ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "kwapppaper exited with ${rc}: ${err}")
  endif()
  if(FORM)
    run(devmode "${PRINTER}" -i "${ROOT}/application.dm")
    string(FIND "${out}" "\ndmFormName=${FORM}\n" at)
    if(at LESS 0)
      message(FATAL_ERROR "the DEVMODE of ${FIELDS} merged into the printer's does not name ${FORM}:\n${out}")
    endif()
  endif()
  set(door -i "${ROOT}/application.dm")
elseif(DOOR STREQUAL "dialog")
  set(door --paper "${PAPER}")
else()
  message(FATAL_ERROR "no door ${DOOR}")
endif()

if(GHOSTSCRIPT)
  run(print "${PRINTER}" ${door} -j "${machine}/job.prn")
else()
  run(print "${PRINTER}" ${door} Resolution=DPI300 --png "${machine}/pages")
endif()
kwpf_check_job_paper("${machine}" "${GHOSTSCRIPT}" ${WIDTH} ${LENGTH} wrong)
if(wrong)
  message(FATAL_ERROR "${PRINTER}, ${DOOR} ${FIELDS}${PAPER} (${WIDTH} x ${LENGTH} tenths of a millimetre): ${wrong}")
endif()
