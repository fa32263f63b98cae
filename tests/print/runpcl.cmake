# Prints on the sample PCL printer with kwhost on a fresh machine root: the pages are drawn with
# GDI on the printer context's page surface, the configuration plug-in draws its overlays at each
# page end, and the stand-in Unidrv rendering plug-in answers its escapes. Each page's picture must
# equal the reviewed one (expected/<name>-page-N.png) and the escapes the reviewed list.
#   -DKWHOST=<program> -DROOT=<machine root, emptied first> -DSRC=<this folder> -DNAME=<name>
#   -DARGS=<arguments of "kwhost print", |-separated> -DPAGES=<pages>
# With KWHOST_UPDATE_EXPECTED set in the environment differing files are rewritten (look at the
# pictures before keeping them).
cmake_minimum_required(VERSION 3.25)
# ROOT is the test's own folder in the build tree; an empty or relative name would put the
# machine's files at the filesystem's root or beside the caller, and is refused.
if(NOT IS_ABSOLUTE "${ROOT}" OR ROOT STREQUAL "/")
  message(FATAL_ERROR "ROOT must name the test's own folder; it is '${ROOT}'")
endif()
file(REMOVE_RECURSE "${ROOT}")
file(MAKE_DIRECTORY "${ROOT}")
string(REPLACE "|" ";" arguments "${ARGS}")
string(REPLACE "@SRC@" "${SRC}" arguments "${arguments}")
execute_process(COMMAND "${KWHOST}" --machine-root "${ROOT}" print ${arguments} --png "${ROOT}/pages" --core-log
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "kwhost print ${arguments} exited with ${rc}\nstdout:\n${out}\nstderr:\n${err}")
endif()
string(REGEX MATCHALL "render escape [^\n]*" escapes "${out}")
string(REPLACE ";" "\n" escapes "${escapes}")
set(expected_escapes "${SRC}/expected/${NAME}-escapes.txt")
set(expected_text "")
if(EXISTS "${expected_escapes}")
  file(READ "${expected_escapes}" expected_text)
endif()
if(NOT "${escapes}\n" STREQUAL expected_text)
  if(DEFINED ENV{KWHOST_UPDATE_EXPECTED})
    file(WRITE "${expected_escapes}" "${escapes}\n")
  else()
    message(FATAL_ERROR "the escapes differ from ${expected_escapes}:\n${escapes}")
  endif()
endif()
foreach(page RANGE 1 ${PAGES})
  set(actual "${ROOT}/pages/page-${page}.png")
  set(expected "${SRC}/expected/${NAME}-page-${page}.png")
  if(NOT EXISTS "${actual}")
    message(FATAL_ERROR "no picture of page ${page}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${actual}" "${expected}" RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    if(DEFINED ENV{KWHOST_UPDATE_EXPECTED})
      file(COPY_FILE "${actual}" "${expected}")
    else()
      message(FATAL_ERROR "page ${page} differs from ${expected} (the picture is ${actual})")
    endif()
  endif()
endforeach()
if(EXISTS "${ROOT}/pages/page-${PAGES}.png")
  math(EXPR next "${PAGES} + 1")
  if(EXISTS "${ROOT}/pages/page-${next}.png")
    message(FATAL_ERROR "more than ${PAGES} pages")
  endif()
endif()
