#!/bin/sh
# Takes the manual's pictures again: builds the sample-data program and the
# picture program, makes a Tavrel II sample set in a temporary folder and
# shoots every window's pages under Xvfb into docs/manual/pictures (PNGs at
# each window's own size), and writes each editor's page of bounds
# (docs/manual/*-bounds.html) from its boxes. Run it after a window changes and
# commit what it writes.
#   ./scripts/manual-shots.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
[ -f "$BUILD/CMakeCache.txt" ] || cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j"$(nproc)" --target tavrel-sample-data manual_shots
# Inside the build directory, so that the options window's folder tree shows the
# project's folders around the sample set, not whatever else is in /tmp.
work="$(mktemp -d -p "$(cd "$BUILD" && pwd)" manual-shots.XXXXXX)"
trap 'rm -rf "$work"' EXIT
"$BUILD/tools/tavrel-sample-data/tavrel-sample-data" "$work/tavrel2-sample" --game 2 >/dev/null
mkdir -p "$work/pictures"
# The same style and font wherever the pictures are taken.
QT_STYLE_OVERRIDE=Fusion xvfb-run -a -s "-screen 0 1920x1200x24" \
  "$BUILD/tests/editors/manual_shots" "$work/pictures" 2 "$work/tavrel2-sample" 1
rm -f docs/manual/pictures/*.png docs/manual/*-bounds.html
mkdir -p docs/manual/pictures
cp "$work/pictures"/*.png docs/manual/pictures/
cp "$work/pictures"/*-bounds.html docs/manual/
# Smaller files, where optipng is installed.
if command -v optipng >/dev/null 2>&1; then optipng -quiet -o2 docs/manual/pictures/*.png; fi
ls -l docs/manual/pictures
