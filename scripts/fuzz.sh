#!/bin/sh
# Runs one fuzz target for a while, one process:
#
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#
# TARGET is one of the fuzz_*.cpp names in tests/fuzz (fuzz_spells, ...). The
# target is built in build-asan (see sanitize.sh). New inputs collect in
# build-asan/fuzz-corpus/TARGET, the seeds in tests/fuzz/corpus/TARGET are only
# read, and an input that fails is written to build-asan/fuzz-artifacts/.
set -eu
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options...]" >&2
  ls tests/fuzz/fuzz_*.cpp | sed 's|.*/||; s|\.cpp$||; s|^|  |' >&2
  exit 2
fi
TARGET=$1
SECONDS_TO_RUN=$2
shift 2
if [ ! -f "tests/fuzz/$TARGET.cpp" ]; then
  echo "$0: no fuzz target $TARGET" >&2
  exit 2
fi
./scripts/sanitize.sh --build "$TARGET"
mkdir -p "build-asan/fuzz-corpus/$TARGET" build-asan/fuzz-artifacts
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
exec "build-asan/tests/fuzz/$TARGET" -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix=build-asan/fuzz-artifacts/ "$@" \
  "build-asan/fuzz-corpus/$TARGET" "tests/fuzz/corpus/$TARGET"
