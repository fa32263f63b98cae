#!/usr/bin/env bash
# From a fresh clone: installs the missing Debian packages, builds everything once with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer (plug-ins, host, tests and fuzz targets) and
# runs every test (the fuzz targets over their seed corpora among them); builds everything again
# with GCC, optimised as a user's Release build (warnings are errors), benchmarks included (built,
# not run), and runs every test there too, since the two compilers differ in what
# they warn of and in the order they evaluate a call's arguments; runs the framework's unit tests
# once more under valgrind memcheck on the GCC build (reads of memory never written, which
# neither sanitizer sees; tests/CMakeLists.txt names the folders); then builds the 32-bit
# qmtdevplug and runs its tests where this machine can run 32-bit programs. Prints the time of
# each phase at the end (also in build-asan/ci-times.txt).
#   JOBS=<n>   parallel build and test jobs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

build=build-asan
gccbuild=build-gcc
packages=(cmake ninja-build g++ clang lld libclang-rt-14-dev googletest libgtest-dev libgmock-dev
          libbenchmark-dev libxml2-dev libfreetype-dev fonts-dejavu-core libcups2-dev ghostscript
          libxml2-utils hp-ppd g++-multilib gcc-multilib libcairo2-dev python3 valgrind)

# Two cores must do all of this within 40 minutes, so each build is made as cheaply as it can be
# without losing what it checks:
# - the test programs (most of each build) are unity builds, one file per folder: GoogleTest's
#   templates are then instantiated and compiled once a folder, not once a file;
# - the sanitizer build optimises the code under test a little (-O1, as the sanitizers advise: the
#   tests run in half the time) and leaves the test programs' own files unoptimised;
# - the GCC build is a user's Release build: the project's defaults optimise the code under test
#   and compile the test programs' own files at -O1, which compiles them in half the time of -O3
#   and runs them as fast (unoptimised, their copies of the library's templates would be the ones
#   the code under test calls, and the tests would run slower);
# - the benchmarks are built once, in the optimised GCC build, where their figures mean something.
configure() {
  # Line tables are enough for the sanitizers' stack traces and keep objects small; lld links the
  # large test programs several times faster than the default linker; precompiled standard and
  # GoogleTest headers spare every file parsing them again.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKWPF_SANITIZE=ON -DKWPF_BENCH=OFF -DKWPF_PCH=ON \
    -DKWPF_UNITY_TESTS=ON -DKWPF_TEST_COMPILE_OPTIONS=-O0 \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld \
    -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld
}

# GCC optimised, configured exactly as the README's optimised build by hand
# (`-DCMAKE_BUILD_TYPE=Release`, every other option at the project's default: the test programs as
# one file a folder, their own files at -O1, benchmarks built, warnings as errors), so that what CI
# checks is what a user builds: the warnings that only the optimiser's analysis raises, and code
# whose result changes with optimisation, show here. Only the linker is other than a user's
# default: lld links the large test programs several times faster, and compiles nothing.
configure_gcc() {
  cmake -S . -B "$gccbuild" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld \
    -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld
}

kwpf_phase "packages" kwpf_install_packages "${packages[@]}"

# Each test case makes a machine of its own below TMPDIR (the sample printer's files, registry
# hives that every change writes whole and renames into place) and removes it after. On a disk the
# filesystem's journal makes those renames and removals slow, and the tests wait for them; in
# memory a test program ran in three quarters of the time. So the run gets a folder of its own in
# /dev/shm when that is a memory filesystem with room to spare (the tests hold a few hundred MB
# at most), removed at the end; otherwise TMPDIR stays as it is.
memory_tmpdir() {
  local free
  [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] || return 0
  free=$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')
  [ "${free:-0}" -ge $((4 * 1024 * 1024)) ] || return 0
  scratch=$(mktemp -d /dev/shm/kwpf-tests.XXXXXX 2>/dev/null) || return 0
  [ -d "$scratch" ] || return 0
  trap 'rm -rf -- "$scratch"' EXIT
  export TMPDIR="$scratch"
  echo "temporary files of the tests: $TMPDIR (memory)"
}
scratch=""
memory_tmpdir
kwpf_phase "configure (clang, ASan+UBSan)" configure
kwpf_phase "build (clang, ASan+UBSan)" cmake --build "$build" -j "$JOBS"
kwpf_phase "tests (with the fuzz corpora)" ctest --test-dir "$build" --output-on-failure -j "$JOBS"
kwpf_phase "configure (GCC)" configure_gcc
kwpf_phase "build (GCC)" cmake --build "$gccbuild" -j "$JOBS"
kwpf_phase "tests (GCC)" ctest --test-dir "$gccbuild" --output-on-failure -j "$JOBS"
# The memcheck tests are switched on for their phase only: the GCC build's own test run, when the
# command runs again in the same tree, stays as it is.
memcheck_gcc() {
  local rc=0
  cmake -S . -B "$gccbuild" -DKWPF_MEMCHECK=ON > /dev/null
  ctest --test-dir "$gccbuild" --output-on-failure -j "$JOBS" -L memcheck || rc=$?
  cmake -S . -B "$gccbuild" -DKWPF_MEMCHECK=OFF > /dev/null
  return $rc
}
kwpf_phase "memcheck (GCC build, valgrind)" memcheck_gcc
kwpf_phase "32-bit qmtdevplug: build and tests" bash scripts/devplug32.sh build-devplug32
echo "=== phase times"
kwpf_phase_report "$build/ci-times.txt"
