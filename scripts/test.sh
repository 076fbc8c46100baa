#!/usr/bin/env bash
# Builds Tarven Rolf and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-packages.sh build-essential cmake pkg-config libsdl2-dev libpng-dev \
  libgtest-dev libbenchmark-dev console-data
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEN_WERROR=ON >/dev/null
cmake --build build -j2
cp build/tarven build/game/
(cd build && ctest --output-on-failure -j2)

# Hardening: the tools of the window game's fault tests and of the fuzzers;
# those fault tests again now that Xvfb is surely there; the whole suite
# under AddressSanitizer and UBSan (build-asan); each fuzzer for 15 seconds.
scripts/setup-packages.sh xvfb xdotool clang libclang-rt-14-dev
(cd build && ctest --output-on-failure -R 'WindowGame|NoAudioDevice')
scripts/sanitize.sh
scripts/fuzz.sh
