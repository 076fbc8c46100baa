#!/usr/bin/env bash
# Builds Tarven Rolf and starts it in its game folder (build/game).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-packages.sh build-essential cmake pkg-config libsdl2-dev libpng-dev \
  libgtest-dev libbenchmark-dev console-data
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target tarven tarven-run assets
cp build/tarven build/game/
cd build/game
exec ./tarven
