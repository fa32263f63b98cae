# The PostScript document of a job as Ghostscript reads it: everything the job header hands to the
# PostScript interpreter (after "@PJL ENTER LANGUAGE=POSTSCRIPT"; a page the plug-in puts ahead of
# the document, such as a fax cover sheet, among it), else from "%!PS-Adobe", up to the universal
# exit language that starts the job trailer (the job header and trailer are PJL).
#   kwpf_write_job_document(<job text> <file to write> [<problem variable>])
# Without a problem variable a job with no document ends the script; with one, the variable gets
# the reason (empty when the document was written).
function(kwpf_write_job_document job file)
  set(problem_var "${ARGV2}")
  if(problem_var)
    set(${problem_var} "" PARENT_SCOPE)
  endif()
  string(FIND "${job}" "%!PS-Adobe" begin)
  if(begin LESS 0)
    if(problem_var)
      set(${problem_var} "the job holds no PostScript document" PARENT_SCOPE)
      return()
    endif()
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

# A job's document run under Ghostscript behind a probe (a PostScript file that reports what the
# page draws): the document is written to <file>; <out> gets the probe's report, <problem> the
# reason it could not run (empty when it ran).
#   kwpf_probe_job_document(<job text> <file to write> <probe> <out variable> <problem variable>)
function(kwpf_probe_job_document job file probe out problem)
  set(${out} "" PARENT_SCOPE)
  kwpf_write_job_document("${job}" "${file}" why)
  if(why)
    set(${problem} "${why}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND "${GHOSTSCRIPT}" -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "${probe}" "${file}"
                  OUTPUT_VARIABLE gsOut ERROR_VARIABLE gsErr RESULT_VARIABLE gsRc)
  if(NOT gsRc STREQUAL "0" OR gsOut MATCHES "Error" OR gsErr MATCHES "Error")
    set(${problem} "Ghostscript failed on the job (${gsRc}):\n${gsOut}\n${gsErr}" PARENT_SCOPE)
    return()
  endif()
  set(${problem} "" PARENT_SCOPE)
  set(${out} "${gsOut}" PARENT_SCOPE)
endfunction()

# Prints the sample document on the PostScript printer of a machine root of its own, as a new user
# would, with the given kwhost print arguments, and reads the job.
#   kwpf_print_sample_job(<machine root> <job file> <job variable> <problem variable> <argument>...)
# The problem variable gets kwhost's exit status and messages when it fails (empty otherwise).
function(kwpf_print_sample_job root job job_var problem_var)
  set(${problem_var} "" PARENT_SCOPE)
  execute_process(COMMAND "${KWHOST}" --machine-root "${root}" print "KW-MF4500 PS" "${SRC}/data/sample.txt"
                          ${ARGN} -j "${job}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc STREQUAL "0")
    set(${problem_var} "kwhost exited with ${rc}\n${out}\n${err}" PARENT_SCOPE)
    return()
  endif()
  file(READ "${job}" text)
  set(${job_var} "${text}" PARENT_SCOPE)
endfunction()
