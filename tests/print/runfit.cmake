# Prints the test page scaled onto one output paper and checks the job as Ghostscript renders it.
#   -DKWHOST=<program> -DROOT=<machine root, emptied first> -DGHOSTSCRIPT=<gs>
#   -DARGS=<arguments of "kwhost print", |-separated>
#   -DSHEET=<the output paper's width and length in points, |-separated>
#   -DORIGIN=<the document's paper's width and length in points, |-separated, or empty>
#   -DADDFORM=<kwaddform> -DFORM=<name|width|length in micrometres of a user form to add first, or empty>
# The job must call FitToPageInit with the output paper's size and with margins that leave a
# positive printable size on both the document's page and the output paper (so a positive
# scale), and Ghostscript must put every page on a sheet of the output paper's size with all
# its marks inside the scaled image of the document's page, centred on the sheet.
cmake_minimum_required(VERSION 3.25)
# ROOT is the test's own folder in the build tree; an empty or relative name would put the
# machine's files at the filesystem's root or beside the caller, and is refused.
if(NOT IS_ABSOLUTE "${ROOT}" OR ROOT STREQUAL "/")
  message(FATAL_ERROR "ROOT must name the test's own folder; it is '${ROOT}'")
endif()
file(REMOVE_RECURSE "${ROOT}")
file(MAKE_DIRECTORY "${ROOT}")

string(REPLACE "|" ";" arguments "${ARGS}")
string(REPLACE "|" ";" sheet "${SHEET}")
list(GET sheet 0 sheetWidth)
list(GET sheet 1 sheetLength)
set(job "${ROOT}/job.ps")
if(FORM)
  # The printers are installed into the empty root first; the form joins the database they see.
  string(REPLACE "|" ";" form "${FORM}")
  list(GET arguments 0 printer)
  execute_process(COMMAND "${KWHOST}" --machine-root "${ROOT}" printers OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(rc STREQUAL "0")
    execute_process(COMMAND "${ADDFORM}" "${ROOT}" "${printer}" ${form} ERROR_VARIABLE err RESULT_VARIABLE rc)
  endif()
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "the form ${FORM} could not be added (${rc}):\n${err}")
  endif()
endif()
execute_process(COMMAND "${KWHOST}" --machine-root "${ROOT}" print ${arguments} -j "${job}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0" OR NOT EXISTS "${job}")
  message(FATAL_ERROR "kwhost print ${arguments} exited with ${rc}\nstdout:\n${out}\nstderr:\n${err}")
endif()
file(READ "${job}" actual)

# The eight operands: OrigX OrigY NewX NewY MgLX MgRX MgTY MgBY.
set(number "(-?[0-9]+)")
if(NOT actual MATCHES
   "\n${number} ${number} ${number} ${number} ${number} ${number} ${number} ${number} OEMPluginDict /FitToPageInit get exec")
  message(FATAL_ERROR "the job has no FitToPageInit call with eight operands")
endif()
set(origX ${CMAKE_MATCH_1})
set(origY ${CMAKE_MATCH_2})
set(newX ${CMAKE_MATCH_3})
set(newY ${CMAKE_MATCH_4})
set(operands "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} ${CMAKE_MATCH_5} ${CMAKE_MATCH_6} ${CMAKE_MATCH_7} ${CMAKE_MATCH_8}")
set(marginX 0)
set(marginY 0)
math(EXPR marginX "${CMAKE_MATCH_5} + ${CMAKE_MATCH_6}")
math(EXPR marginY "${CMAKE_MATCH_7} + ${CMAKE_MATCH_8}")
foreach(margin IN ITEMS ${CMAKE_MATCH_5} ${CMAKE_MATCH_6} ${CMAKE_MATCH_7} ${CMAKE_MATCH_8})
  if(margin LESS 0)
    message(FATAL_ERROR "a negative margin in FitToPageInit: ${operands}")
  endif()
endforeach()
if(ORIGIN)
  string(REPLACE "|" ";" origin "${ORIGIN}")
  list(GET origin 0 originWidth)
  list(GET origin 1 originLength)
  if(NOT origX EQUAL originWidth OR NOT origY EQUAL originLength)
    message(FATAL_ERROR "FitToPageInit starts from a ${origX} x ${origY} page, not the document's ${originWidth} x ${originLength}: ${operands}")
  endif()
endif()
if(NOT newX EQUAL sheetWidth OR NOT newY EQUAL sheetLength)
  message(FATAL_ERROR "FitToPageInit asks for a ${newX} x ${newY} sheet, not ${sheetWidth} x ${sheetLength}: ${operands}")
endif()
math(EXPR imageOrigX "${origX} - ${marginX}")
math(EXPR imageOrigY "${origY} - ${marginY}")
math(EXPR imageNewX "${newX} - ${marginX}")
math(EXPR imageNewY "${newY} - ${marginY}")
if(imageOrigX LESS_EQUAL 0 OR imageOrigY LESS_EQUAL 0 OR imageNewX LESS_EQUAL 0 OR imageNewY LESS_EQUAL 0)
  message(FATAL_ERROR "the margins leave no printable size, the scale is not positive: ${operands}")
endif()
# The scale in thousandths, the smaller of the two ratios, and half the scaled page's size.
math(EXPR scaleX "${imageNewX} * 1000 / ${imageOrigX}")
math(EXPR scaleY "${imageNewY} * 1000 / ${imageOrigY}")
set(scale ${scaleX})
if(scaleY LESS scaleX)
  set(scale ${scaleY})
endif()
math(EXPR left "(${newX} * 1000 - ${scale} * ${origX}) / 2000 - 1")
math(EXPR right "(${newX} * 1000 + ${scale} * ${origX}) / 2000 + 1")
math(EXPR bottom "(${newY} * 1000 - ${scale} * ${origY}) / 2000 - 1")
math(EXPR top "(${newY} * 1000 + ${scale} * ${origY}) / 2000 + 1")

# Ghostscript prints the device's sheet size at the end of every page.
include("${CMAKE_CURRENT_LIST_DIR}/jobdocument.cmake")
kwpf_write_job_document("${actual}" "${ROOT}/document.ps")
execute_process(COMMAND "${GHOSTSCRIPT}" -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox
                        -c "<</EndPage {exch pop 2 ne dup {(Sheet: ) print currentpagedevice /PageSize get {cvi =only ( ) print} forall () =} if}>> setpagedevice"
                        -f "${ROOT}/document.ps"
                OUTPUT_VARIABLE gsOut ERROR_VARIABLE gsErr RESULT_VARIABLE gsRc)
if(NOT gsRc STREQUAL "0" OR gsOut MATCHES "Error" OR gsErr MATCHES "Error")
  message(FATAL_ERROR "Ghostscript failed on the job (${gsRc}):\n${gsOut}\n${gsErr}")
endif()
string(REGEX MATCHALL "Sheet: [0-9]+ [0-9]+" sheets "${gsOut}")
string(REGEX MATCHALL "%%BoundingBox: -?[0-9]+ -?[0-9]+ -?[0-9]+ -?[0-9]+" boxes "${gsErr}")
list(LENGTH sheets sheetCount)
list(LENGTH boxes boxCount)
if(sheetCount EQUAL 0 OR NOT sheetCount EQUAL boxCount)
  message(FATAL_ERROR "Ghostscript gave ${sheetCount} sheets and ${boxCount} page boxes:\n${gsOut}\n${gsErr}")
endif()
foreach(line IN LISTS sheets)
  if(NOT line STREQUAL "Sheet: ${sheetWidth} ${sheetLength}")
    message(FATAL_ERROR "a page went on the wrong sheet (${line}, not ${sheetWidth} x ${sheetLength})")
  endif()
endforeach()
foreach(box IN LISTS boxes)
  string(REGEX MATCH "(-?[0-9]+) (-?[0-9]+) (-?[0-9]+) (-?[0-9]+)" corners "${box}")
  if(CMAKE_MATCH_1 LESS left OR CMAKE_MATCH_2 LESS bottom OR CMAKE_MATCH_3 GREATER right OR CMAKE_MATCH_4 GREATER top
     OR CMAKE_MATCH_3 LESS_EQUAL CMAKE_MATCH_1 OR CMAKE_MATCH_4 LESS_EQUAL CMAKE_MATCH_2)
    message(FATAL_ERROR "marks at ${corners} lie outside the scaled page ${left} ${bottom} ${right} ${top} "
                        "on the ${sheetWidth} x ${sheetLength} sheet (FitToPageInit ${operands})")
  endif()
endforeach()
