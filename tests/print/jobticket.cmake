# The XML job ticket a PostScript job begins with: everything ahead of its job header's universal
# exit language.
#   kwpf_job_ticket(<the job's text> <out: the ticket>); a job without one ends the script.
function(kwpf_job_ticket job outVar)
  string(ASCII 27 escape)
  string(FIND "${job}" "${escape}%-12345X" header)
  if(header LESS 1)
    message(FATAL_ERROR "the job holds no ticket ahead of its job header")
  endif()
  string(SUBSTRING "${job}" 0 ${header} ticket)
  set(${outVar} "${ticket}" PARENT_SCOPE)
endfunction()
