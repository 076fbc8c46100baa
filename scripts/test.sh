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
