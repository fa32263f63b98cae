# Fit to page onto each paper of the sample PostScript printer's own list: the job must scale
# the Letter test page by a positive factor onto a sheet of the output paper, every mark inside
# the scaled page (runfit.cmake).
# A user form, added to the forms database before the job as a user would (addform/), is offered
# as a form of the device (KWC_<number>, the first added form being number 119).
# The document's paper is Letter, or SOURCE: a paper of the PaperSize setting, whose size the job
# must fit from.
#   fit_job(<output paper> <sheet width> <sheet length> in points [FORM <name> <width> <length> in micrometres]
#           [SOURCE <paper> <width> <length> in points] [NAME <test name>])
add_executable(kwaddform "${CMAKE_CURRENT_SOURCE_DIR}/addform/addform.cpp")
target_link_libraries(kwaddform PRIVATE kwplatform)
function(fit_job paper width length)
  cmake_parse_arguments(F "" "NAME" "FORM;SOURCE" ${ARGN})
  string(REPLACE ";" "|" form "${F_FORM}")
  set(source Letter)
  set(origin "")
  if(F_SOURCE)
    list(GET F_SOURCE 0 source)
    list(GET F_SOURCE 1 originWidth)
    list(GET F_SOURCE 2 originLength)
    set(origin "${originWidth}|${originLength}")
  endif()
  set(name print_fit_to_${paper})
  if(F_NAME)
    set(name print_fit_${F_NAME})
  endif()
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DKWHOST=$<TARGET_FILE:kwhost> -DROOT=${CMAKE_CURRENT_BINARY_DIR}/roots/${name}
                   -DGHOSTSCRIPT=${GHOSTSCRIPT} -DSHEET=${width}|${length} -DORIGIN=${origin}
                   -DADDFORM=$<TARGET_FILE:kwaddform> "-DFORM=${form}"
                   "-DARGS=KW-MF4500 PS|PaperSize=${source}|FitToNewPage=On|OutputPaperSize=${paper}"
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/runfit.cmake)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${KWPF_TEST_ENVIRONMENT};USER=kwtester")
endfunction()
if(GHOSTSCRIPT)
  fit_job(A4 595 842)
  fit_job(Letter 612 792)
  fit_job(A3 842 1191)
  fit_job(Legal 612 1008)
  fit_job(A5 420 595)
  fit_job(Env10 297 684)
  # A user form of 150 x 200 mm, measured as the forms keep it.
  fit_job(KWC_119 425 567 FORM Shared 150000 200000)
  # From papers the PPD has no page size for: B4 (JIS) and 10x14 (KWC_16), printed with its
  # custom page size.
  fit_job(A4 595 842 SOURCE KWC_12 729 1032 NAME from_b4_to_a4)
  fit_job(A3 842 1191 SOURCE KWC_16 720 1008 NAME from_10x14_to_a3)
endif()
