#!/bin/sh
# Installs, with apt-get, every Debian package the build and the tests need that
# is not installed yet. Each package is checked by name, so a fresh machine gets
# everything and a prepared one gets nothing twice. clang and its runtime
# libraries (libclang-rt-dev: AddressSanitizer, UndefinedBehaviorSanitizer,
# libFuzzer) build the sanitized tests and the fuzz targets (scripts/sanitize.sh).
set -eu
PACKAGES="build-essential cmake pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev \
nlohmann-json3-dev libcli11-dev libcsv-dev libmuparser-dev xvfb xauth"
PACKAGES="$PACKAGES clang libclang-rt-dev"  # the sanitized build and the fuzz targets
PACKAGES="$PACKAGES desktop-file-utils dpkg-dev file"  # the desktop entry's check and the .deb
PACKAGES="$PACKAGES lintian groff man-db"  # the package's check, the manual pages' check
PACKAGES="$PACKAGES libmuparser-dev"  # the formulas over cells and fields
PACKAGES="$PACKAGES librapidcheck-dev"  # the property tests of the editing model and the data command
# Google Benchmark, for tools/tavrel-bench (built with everything, run by hand).
BENCHMARK_PACKAGES="libbenchmark-dev"
missing=""
for p in $PACKAGES $BENCHMARK_PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
else
  echo "All build dependencies are installed."
fi
