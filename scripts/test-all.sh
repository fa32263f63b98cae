#!/usr/bin/env bash
# From a fresh clone: install what is missing, build under ASan+UBSan, run every test, then
# build the fuzz targets with clang and run each over its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ clang libclang-rt-14-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
          libxml2-dev libfreetype-dev fonts-dejavu-core libcups2-dev ghostscript hp-ppd
          g++-multilib gcc-multilib)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKWPF_SANITIZE=ON -DKWPF_BENCH=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# qmtdevplug is a 32-bit library: build it, its host stand-ins and its tests as 32-bit code
# (Debian multilib; GoogleTest from /usr/src/googletest) and run the tests.
cmake -S devplug -B build-devplug32 -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKWPF_DEVPLUG32=ON -DKWPF_SANITIZE=ON
cmake --build build-devplug32 -j "$jobs"
ctest --test-dir build-devplug32 --output-on-failure -j "$jobs"

# Fuzz targets: built with clang and libFuzzer, each run once over its seed corpus.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DKWPF_FUZZ=ON -DKWPF_TESTS=OFF -DKWPF_BENCH=OFF
cmake --build build-fuzz -j "$jobs"
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  if [ -x "build-fuzz/fuzz/fuzz_$name" ]; then
    echo "fuzz_$name over its corpus"
    "build-fuzz/fuzz/fuzz_$name" -runs=0 "$corpus"
  fi
done
