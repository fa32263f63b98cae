# Fit to page onto each paper of the sample PostScript printer's own list: the job must scale
# the Letter test page by a positive factor onto a sheet of the output paper, every mark inside
# the scaled page (runfit.cmake).
#   fit_job(<output paper> <sheet width> <sheet length> in points)
function(fit_job paper width length)
  add_test(NAME print_fit_to_${paper}
           COMMAND ${CMAKE_COMMAND} -DKWHOST=$<TARGET_FILE:kwhost> -DROOT=${CMAKE_CURRENT_BINARY_DIR}/roots/fit_${paper}
                   -DGHOSTSCRIPT=${GHOSTSCRIPT} -DSHEET=${width}|${length}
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
endif()
