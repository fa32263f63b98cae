# Every source folder picks up its own .cpp files, so adding a file needs no edit here.
function(kwpf_glob_sources out dir)
  file(GLOB _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# The environment every test process runs with: leaks are errors, and undefined behaviour stops
# the test with a stack trace. The leak checker does not follow __tls_get_addr: with this C
# library it can take a plug-in's dynamic TLS block for an older layout and scan a range that is
# not memory, failing a run that has no leak. The plug-ins' thread-local variables hold no heap
# pointers, so nothing is missed. Freed memory is held back from reuse (to catch a use after it
# was freed) up to 64 MB instead of 256: a test's process then reuses memory it has touched
# instead of faulting in fresh pages (a quarter of the sanitizer build's test time went on those); a
# test still sees a use of memory freed up to 64 MB of frees before. Each test's machine is thrown
# away after it: its file writes do not wait for the disk.
set(KWPF_TEST_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0:quarantine_size_mb=64;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "KWPF_MACHINE_NO_SYNC=1")

# KWPF_PCH: the standard headers most files use, and in the tests GoogleTest's, are parsed once
# per target into a precompiled header instead of once per file.
set(KWPF_PCH_HEADERS <algorithm> <cstdint> <cstring> <functional> <list> <map> <memory> <mutex> <set>
    <string> <string_view> <utility> <vector>)
function(kwpf_precompile target)
  if(KWPF_PCH)
    target_precompile_headers(${target} PRIVATE ${KWPF_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

# KWPF_UNITY_TESTS: a test program's sources compiled together, a few per file (CMakeLists.txt
# says the values). GoogleTest's templates are then instantiated and optimised once per unity file
# instead of once per source, the bulk of the test programs' build time. Only the test programs:
# the product code keeps one object per source.
function(kwpf_unity_test target)
  string(TOUPPER "${KWPF_UNITY_TESTS}" _v)
  if(_v MATCHES "^[0-9]+$" AND NOT _v EQUAL 0)
    set(_batch ${_v})
  elseif(_v MATCHES "^(ALL|ON|YES|TRUE|Y)$")
    set(_batch 0)
  elseif(_v MATCHES "^(|0|OFF|NO|FALSE|N)$")
    return()
  else()
    message(FATAL_ERROR "KWPF_UNITY_TESTS is OFF, a number of sources per unity file, or ALL: not '${KWPF_UNITY_TESTS}'")
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${_batch})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes the included sources for headers and flags a fixture class of an anonymous namespace.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The options the test programs' own files are compiled with (CMakeLists.txt says the default).
set(KWPF_TEST_OPTIONS ${KWPF_TEST_COMPILE_OPTIONS})
if(NOT KWPF_TEST_OPTIONS)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" _kwpf_build_type)
  if(_kwpf_build_type MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$")
    set(KWPF_TEST_OPTIONS -O1)
  endif()
endif()

set(KWPF_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/kwpf_suites.cmake")
set(KWPF_TEST_MAIN_SOURCE "${CMAKE_CURRENT_LIST_DIR}/../tests/runner/casemain.cpp")

# One GoogleTest program per test folder (test_<folder>), built from every .cpp of the folder,
# and one CTest test per test suite, its cases run one after another in one process: a sanitized
# program's start and end (loading, relocation, the sanitizers' set-up, the leak check) cost more
# than most cases, and a case per process made the tests too slow for a two-core machine. Each
# case gets its own fixture and machine root; a case that changes per-process state (a singleton,
# the simulated Windows version) puts it back. A suite whose cases must each start from a fresh
# process is named in ISOLATED_SUITES: its cases then run each in a child process of their own.
# With ONE_PROCESS the program is one CTest test instead, every case in one process: for
# code that must keep working while process-wide objects outlive the objects they served.
#   kwpf_test_folder(<folder> [ONE_PROCESS] LIBS <libraries...> [ISOLATED_SUITES <suites...>])
# With KWPF_MEMCHECK, a folder named in KWPF_MEMCHECK_FOLDERS gets its program run once more under
# valgrind's memcheck, labelled "memcheck": every suite in one process ("memcheck/<folder>"; a
# process under valgrind takes seconds to start), but the isolated suites and those named in
# KWPF_MEMCHECK_ALONE, which read process-wide answers once per process, each in its own
# ("memcheck/<folder>/<suite>").
function(kwpf_test_folder name)
  cmake_parse_arguments(T "ONE_PROCESS" "" "LIBS;ISOLATED_SUITES" ${ARGN})
  kwpf_glob_sources(_srcs "${CMAKE_CURRENT_SOURCE_DIR}")
  set(_t test_${name})
  add_executable(${_t} ${_srcs})
  # The main of every test program: GoogleTest's, or one suite with each case in a process of its own.
  if(NOT TARGET kwtestmain)
    add_library(kwtestmain STATIC "${KWPF_TEST_MAIN_SOURCE}")
    target_link_libraries(kwtestmain PUBLIC GTest::gtest)
  endif()
  target_link_libraries(${_t} PRIVATE ${T_LIBS} kwtestmain GTest::gtest GTest::gmock)
  if(TARGET kwtestsupport)
    target_link_libraries(${_t} PRIVATE kwtestsupport)
  endif()
  # Each test program is one unity file or two: a precompiled header of its own would be parsed as
  # often as it is used, so they all use the one tests/CMakeLists.txt builds.
  if(TARGET kwtestpch)
    target_precompile_headers(${_t} REUSE_FROM kwtestpch)
  endif()
  # A build may compile the test programs' own files unlike the code they test (the test command
  # builds the tests unoptimised where the code under test is optimised: the tests' files are most
  # of the build, the code under test most of the run).
  target_compile_options(${_t} PRIVATE ${KWPF_TEST_OPTIONS})
  kwpf_unity_test(${_t})
  # As a position-dependent program it has no million relative relocations for the loader to
  # apply at each start.
  target_link_options(${_t} PRIVATE -no-pie)
  set(_memcheck "")
  if(KWPF_MEMCHECK AND name IN_LIST KWPF_MEMCHECK_FOLDERS)
    set(_memcheck ${KWPF_MEMCHECK_COMMAND})
  endif()
  if(T_ONE_PROCESS)
    add_test(NAME ${_t} COMMAND ${_t})
    set_tests_properties(${_t} PROPERTIES ENVIRONMENT "${KWPF_TEST_ENVIRONMENT}")
    if(_memcheck)
      add_test(NAME memcheck/${name} COMMAND ${_memcheck} $<TARGET_FILE:${_t}>)
      # The longest single test: started first.
      set_tests_properties(memcheck/${name} PROPERTIES LABELS memcheck COST 200)
    endif()
    return()
  endif()
  # The suites are listed when CTest starts (not after each link, which keeps the listing out of
  # the build).
  set(_include "${CMAKE_CURRENT_BINARY_DIR}/${_t}_suites.cmake")
  file(GENERATE OUTPUT "${_include}" CONTENT
"include(\"${KWPF_SUITES_SCRIPT}\")
kwpf_add_suites(\"$<TARGET_FILE:${_t}>\" \"${CMAKE_CURRENT_BINARY_DIR}\" [==[${KWPF_TEST_ENVIRONMENT}]==]
                [==[${T_ISOLATED_SUITES}]==] [==[${_memcheck}]==] [==[${KWPF_MEMCHECK_ALONE}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()
