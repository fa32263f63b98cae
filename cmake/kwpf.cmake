# Every source folder picks up its own .cpp files, so adding a file needs no edit here.
function(kwpf_glob_sources out dir)
  file(GLOB _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# The environment every test process runs with: leaks are errors, and undefined behaviour stops
# the test with a stack trace. The leak checker does not follow __tls_get_addr: with this C
# library it can take a plug-in's dynamic TLS block for an older layout and scan a range that is
# not memory, failing a run that has no leak. The plug-ins' thread-local variables hold no heap
# pointers, so nothing is missed.
set(KWPF_TEST_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# KWPF_PCH: the standard headers most files use, and in the tests GoogleTest's, are parsed once
# per target into a precompiled header instead of once per file.
set(KWPF_PCH_HEADERS <algorithm> <cstdint> <cstring> <functional> <list> <map> <memory> <mutex> <set>
    <string> <string_view> <utility> <vector>)
function(kwpf_precompile target)
  if(KWPF_PCH)
    target_precompile_headers(${target} PRIVATE ${KWPF_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

# One GoogleTest program per test folder (test_<folder>), built from every .cpp of the folder.
# CTest still runs each test case in a process of its own, so a test that changes per-process
# state (a singleton, the simulated Windows version) cannot leak into the next one; one program a
# folder only saves the compile and link of a program per file.
# With ONE_PROCESS the program is one CTest test instead, every case in one process: for
# code that must keep working while process-wide objects outlive the objects they served.
#   kwpf_test_folder(<folder> [ONE_PROCESS] LIBS <libraries...>)
function(kwpf_test_folder name)
  cmake_parse_arguments(T "ONE_PROCESS" "" "LIBS" ${ARGN})
  kwpf_glob_sources(_srcs "${CMAKE_CURRENT_SOURCE_DIR}")
  set(_t test_${name})
  add_executable(${_t} ${_srcs})
  target_link_libraries(${_t} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(TARGET kwtestsupport)
    target_link_libraries(${_t} PRIVATE kwtestsupport)
  endif()
  kwpf_precompile(${_t} <gtest/gtest.h> <gmock/gmock.h>)
  # Every test case starts the program anew: as a position-dependent program it has no million
  # relative relocations for the loader to apply first (about a quarter of a short case's time).
  target_link_options(${_t} PRIVATE -no-pie)
  if(T_ONE_PROCESS)
    add_test(NAME ${_t} COMMAND ${_t})
    set_tests_properties(${_t} PROPERTIES ENVIRONMENT "${KWPF_TEST_ENVIRONMENT}")
    return()
  endif()
  # Listing the tests at test time instead of after each link keeps them out of the build.
  gtest_discover_tests(${_t} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${KWPF_TEST_ENVIRONMENT}")
endfunction()
