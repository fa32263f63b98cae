# Fit to page onto each paper of the sample PostScript printer's own list: the job must scale
# the Letter test page by a positive factor onto a sheet of the output paper, every mark inside
# the scaled page (runfit.cmake).
# A user form, added to the forms database before the job as a user would (addform/), is offered
# as a form of the device (KWC_<number>, the first added form being number 119).
#   fit_job(<output paper> <sheet width> <sheet length> in points [FORM <name> <width> <length> in micrometres])
add_executable(kwaddform "${CMAKE_CURRENT_SOURCE_DIR}/addform/addform.cpp")
target_link_libraries(kwaddform PRIVATE kwplatform)
function(fit_job paper width length)
  cmake_parse_arguments(F "" "" "FORM" ${ARGN})
  string(REPLACE ";" "|" form "${F_FORM}")
  add_test(NAME print_fit_to_${paper}
           COMMAND ${CMAKE_COMMAND} -DKWHOST=$<TARGET_FILE:kwhost> -DROOT=${CMAKE_CURRENT_BINARY_DIR}/roots/fit_${paper}
                   -DGHOSTSCRIPT=${GHOSTSCRIPT} -DSHEET=${width}|${length}
                   -DADDFORM=$<TARGET_FILE:kwaddform> "-DFORM=${form}"
                   "-DARGS=KW-MF4500 PS|PaperSize=Letter|FitToNewPage=On|OutputPaperSize=${paper}"
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/runfit.cmake)
  set_tests_properties(print_fit_to_${paper} PROPERTIES ENVIRONMENT "${KWPF_TEST_ENVIRONMENT};USER=kwtester")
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
endif()
