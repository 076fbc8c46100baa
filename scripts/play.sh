#!/usr/bin/env bash
# Builds Tarven Rolf (all that `cmake --install build` installs) and starts it
# in its game folder (build/game, which every build keeps up to date).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-packages.sh build-essential cmake pkg-config libsdl2-dev libpng-dev \
  libgtest-dev libbenchmark-dev console-data
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Everything `cmake --install build` installs, too: the manual pages and icons.
cmake --build build -j2 --target tarven tarven-run assets install-files
cd build/game
exec ./tarven
