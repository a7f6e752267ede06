#!/bin/sh
# Runs the property tests long: the random command sequences through every
# editor window and the data command's edits, COUNT sequences each (10000 by
# default), and prints how long each family took. The normal test run keeps
# them short; a failure prints the seed to run it again with
# RC_PARAMS="reproduce=...".
#
#   scripts/long-properties.sh [COUNT] [BUILD]   BUILD: build (default) or build-asan
#   FILTER=EditingModelProperty_RapidCheck.Monsters scripts/long-properties.sh 500
set -eu
cd "$(dirname "$0")/.."
COUNT="${1:-10000}"
BUILD="${2:-build}"
export QT_QPA_PLATFORM=offscreen
export RC_PARAMS="max_success=$COUNT max_size=30 ${RC_EXTRA:-}"
if [ "$BUILD" = build-asan ]; then
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
run() {  # BINARY TEST
  start=$(date +%s)
  status=0
  "$BUILD/tests/$1" --gtest_filter="$2" >"/tmp/long-properties-$2.log" 2>&1 || status=$?
  end=$(date +%s)
  echo "$2: $COUNT sequences, $((end - start)) s, exit $status (log: /tmp/long-properties-$2.log)"
  [ "$status" -eq 0 ] || tail -40 "/tmp/long-properties-$2.log"
}
FAMILIES="Monsters Characters Items Spells Guilds Races Store Confinement Customiser"
if [ -n "${FILTER:-}" ]; then
  case "$FILTER" in
    DataApply*) run tools/tools_tests "$FILTER" ;;
    *) run editors/editor_tests "$FILTER" ;;
  esac
  exit 0
fi
for f in $FAMILIES; do run editors/editor_tests "EditingModelProperty_RapidCheck.$f"; done
run tools/tools_tests "DataApplyProperty.*"
