# Every source folder picks up its own .cpp files, so adding a file needs no edit here.
function(kwpf_glob_sources out dir)
  file(GLOB _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per test folder, built from all of its .cpp files.
function(kwpf_test_folder name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  kwpf_glob_sources(_srcs "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT _srcs)
    return()
  endif()
  add_executable(test_${name} ${_srcs})
  target_link_libraries(test_${name} PRIVATE kwtestsupport ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
