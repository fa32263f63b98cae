# One run of kwhost on a machine root, which must succeed.
#   kwpf_run_kwhost(<machine root> <arguments, |-separated; @SRC@ stands for SRC, @ROOT@ for the
#                   machine root> <out: what it printed> [more arguments...]); a run that fails
#   ends the script with what it printed.
function(kwpf_run_kwhost root args outVar)
  string(REPLACE "|" ";" arguments "${args}")
  string(REPLACE "@SRC@" "${SRC}" arguments "${arguments}")
  string(REPLACE "@ROOT@" "${root}" arguments "${arguments}")
  execute_process(COMMAND "${KWHOST}" --machine-root "${root}" ${arguments} ${ARGN}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "kwhost ${arguments} ${ARGN} exited with ${rc}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  set(${outVar} "${out}" PARENT_SCOPE)
endfunction()
