# Every source folder picks up its own .cpp files, so adding a file needs no edit here.
function(kwpf_glob_sources out dir)
  file(GLOB _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per test file of a folder (test_<folder>_<file>), so that a
# suite builds and runs on its own.
function(kwpf_test_folder name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  kwpf_glob_sources(_srcs "${CMAKE_CURRENT_SOURCE_DIR}")
  foreach(_src ${_srcs})
    get_filename_component(_file "${_src}" NAME_WE)
    set(_t test_${name}_${_file})
    add_executable(${_t} "${_src}")
    target_link_libraries(${_t} PRIVATE kwtestsupport ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${_t} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endforeach()
endfunction()
