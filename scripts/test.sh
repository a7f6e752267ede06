#!/bin/sh
# Installs what is missing, builds everything and runs every test through ctest:
# first the normal build (build/), then the same tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer together with short runs of
# the fuzz targets (build-asan/, scripts/sanitize.sh).
# Window tests use Qt's offscreen platform, so no display is needed.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build -j"$(nproc)"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
exec ./scripts/sanitize.sh
