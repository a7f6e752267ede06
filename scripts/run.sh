#!/bin/sh
# Installs what is missing, builds the editor and the two command-line programs
# the README's next steps use (not the tests or the benchmarks), and starts it.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target tavrel-customiser tavrel-sample-data tavrel-data
exec ./build/app/tavrel-customiser "$@"
