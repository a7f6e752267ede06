#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (clang,
# in build-asan, apart from the normal build), with the fuzz targets, and runs
# every test there through ctest: the unit and window tests, then a short run of
# each fuzz target from its seed corpus. Any sanitizer report fails its test.
#
#   scripts/sanitize.sh             build and run every test
#   scripts/sanitize.sh --build [TARGET...]   only configure and build
set -eu
cd "$(dirname "$0")/.."
BUILD=build-asan
LAUNCHER=""
command -v ccache >/dev/null 2>&1 && LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
# Configured once; later runs only build.
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTAVREL_SANITIZE=ON -DTAVREL_FUZZ=ON $LAUNCHER
fi
JOBS="$(nproc)"
if [ "${1:-}" = "--build" ]; then
  shift
  if [ $# -gt 0 ]; then cmake --build "$BUILD" -j"$JOBS" --target "$@"; else cmake --build "$BUILD" -j"$JOBS"; fi
  exit 0
fi
cmake --build "$BUILD" -j"$JOBS"

# Leaks are checked too (the window tests on Qt's offscreen platform leave none).
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS UBSAN_OPTIONS
QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" --timeout 600
