# The PostScript document of a job as Ghostscript reads it: everything the job header hands to the
# PostScript interpreter (after "@PJL ENTER LANGUAGE=POSTSCRIPT"; a page the plug-in puts ahead of
# the document, such as a fax cover sheet, among it), else from "%!PS-Adobe", up to the universal
# exit language that starts the job trailer (the job header and trailer are PJL).
#   kwpf_write_job_document(<job text> <file to write>)
function(kwpf_write_job_document job file)
  string(FIND "${job}" "%!PS-Adobe" begin)
  if(begin LESS 0)
    message(FATAL_ERROR "the job holds no PostScript document")
  endif()
  set(enter "@PJL ENTER LANGUAGE=POSTSCRIPT\n")
  string(FIND "${job}" "${enter}" entered)
  if(entered GREATER_EQUAL 0 AND entered LESS begin)
    string(LENGTH "${enter}" enterLength)
    math(EXPR begin "${entered} + ${enterLength}")
  endif()
  string(SUBSTRING "${job}" ${begin} -1 postscript)
  string(ASCII 27 escape)
  string(FIND "${postscript}" "${escape}%-12345X" end)
  if(end GREATER 0)
    string(SUBSTRING "${postscript}" 0 ${end} postscript)
  endif()
  file(WRITE "${file}" "${postscript}")
endfunction()
