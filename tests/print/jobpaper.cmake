# The paper a printed job is on, against the size wanted: a PostScript job's first sheet as
# Ghostscript sets it up (within a point), a PCL job's first page picture (drawn with GDI at
# 300 dpi, the paper less the printer's 5 mm margin all round; within four pixels).
#   kwpf_check_job_paper(<machine root of the job> <gs, or empty for a PCL job> <width> <length>
#                        <out: "" when on that paper, else what is wrong>), sizes in tenths of a
#   millimetre; the job is <machine>/job.prn, the pictures <machine>/pages/page-N.png.
include("${CMAKE_CURRENT_LIST_DIR}/jobdocument.cmake")
function(kwpf_check_job_paper machine ghostscript widthTenths lengthTenths outVar)
  if(ghostscript)
    # Sizes in points.
    math(EXPR wanted1 "(${widthTenths} * 72 + 127) / 254")
    math(EXPR wanted2 "(${lengthTenths} * 72 + 127) / 254")
    file(READ "${machine}/job.prn" job)
    kwpf_write_job_document("${job}" "${machine}/document.ps")
    execute_process(COMMAND "${ghostscript}" -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage
                            -c "<</EndPage {exch pop 2 ne dup {(Sheet: ) print currentpagedevice /PageSize get {cvi =only ( ) print} forall () =} if}>> setpagedevice"
                            -f "${machine}/document.ps"
                    OUTPUT_VARIABLE gsOut ERROR_VARIABLE gsErr RESULT_VARIABLE gsRc)
    if(NOT gsRc STREQUAL "0" OR NOT gsOut MATCHES "^Sheet: ([0-9]+) ([0-9]+)")
      set(${outVar} "Ghostscript failed (${gsRc}):\n${gsOut}\n${gsErr}" PARENT_SCOPE)
      return()
    endif()
    set(measured1 ${CMAKE_MATCH_1})
    set(measured2 ${CMAKE_MATCH_2})
    set(what "sheet")
    set(unit "points")
    set(tolerance 1)
  else()
    set(picture "${machine}/pages/page-1.png")
    if(NOT EXISTS "${picture}")
      set(${outVar} "no page picture" PARENT_SCOPE)
      return()
    endif()
    # Pixels at 300 dpi, a point being about four of them.
    math(EXPR wanted1 "(${widthTenths} - 100) * 300 / 254")
    math(EXPR wanted2 "(${lengthTenths} - 100) * 300 / 254")
    # The picture's width and height: the first two numbers of its header chunk.
    file(READ "${picture}" header OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING "${header}" 0 8 hexWidth)
    string(SUBSTRING "${header}" 8 8 hexHeight)
    math(EXPR measured1 "0x${hexWidth}")
    math(EXPR measured2 "0x${hexHeight}")
    set(what "page picture")
    set(unit "pixels")
    set(tolerance 4)
  endif()
  math(EXPR off1 "${measured1} - ${wanted1}")
  math(EXPR off2 "${measured2} - ${wanted2}")
  set(${outVar} "" PARENT_SCOPE)
  if(off1 GREATER tolerance OR off1 LESS -${tolerance} OR off2 GREATER tolerance OR off2 LESS -${tolerance})
    set(${outVar} "the ${what} is ${measured1} x ${measured2} ${unit}, not ${wanted1} x ${wanted2}" PARENT_SCOPE)
  endif()
endfunction()
