#!/usr/bin/env bash
# Builds Tarven Rolf and runs every test: the unit, scenario, soak and fault
# tests; the same suite under AddressSanitizer and UBSan; each fuzzer for a
# short while; the browser build under Node and in headless Chromium; the
# Windows zip under wine; and the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-packages.sh build-essential cmake pkg-config libsdl2-dev libpng-dev \
  libgtest-dev libbenchmark-dev console-data xvfb xauth xdotool clang libclang-rt-14-dev \
  emscripten chromium python3 \
  desktop-file-utils appstream x11-apps x11-utils man-db

stage() { printf '\n== %s (%s)\n' "$1" "$(date -u +%H:%M:%S)"; }

stage "build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEN_WERROR=ON >/dev/null
cmake --build build -j2

stage "tests"
(cd build && ctest --output-on-failure -j2)

stage "a sitting recorded in the window replays exactly (Xvfb, xdotool)"
scripts/record-check.sh build

stage "tests under AddressSanitizer and UBSan"
scripts/sanitize.sh

stage "fuzzers"
scripts/fuzz.sh

stage "browser"
scripts/web-test.sh

stage "Windows: the zip cross-built, then under wine (unit tests, golden sessions, the window)"
scripts/windows-test.sh

stage "Debian package: built, lintian, installed, played, removed"
scripts/package.sh --try

stage "all passed"
