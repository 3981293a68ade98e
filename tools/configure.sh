#!/bin/sh
# Configures the CMake tree of one platform: configure.sh <platform> <tree> [cmake args...]
# The platform "asan" is the native platform built with AddressSanitizer and
# UndefinedBehaviorSanitizer, its deliverables kept inside its own tree; "fuzz" builds the
# fuzz targets with clang under the same sanitizers; "bench" is the native platform with the
# kernel benchmark and no tests. "aarch64" and "aarch64-clang" are the arm64 test tree built
# with GCC and with clang, their modules kept inside the tree.
set -eu
platform=$1; tree=$2; shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
tools=$platform                               # the name of its toolchain file, if any
# The test and benchmark trees keep their modules inside the tree, out of dist/.
intree="-DMIXFILT_DIST=$(mkdir -p "$tree" && cd "$tree" && pwd)/dist"
case $platform in
  aarch64|aarch64-clang)
    platform=aarch64; extra=$intree ;;
  asan)
    platform=glnxa64; extra="-DMIXFILT_SANITIZE=ON $intree" ;;
  fuzz)
    platform=glnxa64
    extra="-DMIXFILT_SANITIZE=ON -DMIXFILT_FUZZ=ON -DMIXFILT_TESTS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $intree" ;;
  bench)
    platform=glnxa64; extra="-DMIXFILT_BENCH=ON -DMIXFILT_TESTS=OFF $intree" ;;
  *)
    extra="" ;;
esac
toolchain=""
[ -f "$root/cmake/toolchains/$tools.cmake" ] && toolchain="-DCMAKE_TOOLCHAIN_FILE=$root/cmake/toolchains/$tools.cmake"
cmake -S "$root" -B "$tree" -DMIXFILT_PLATFORM="$platform" $toolchain $extra "$@" >/dev/null
