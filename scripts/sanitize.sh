#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehavior-
# Sanitizer in build-asan and runs it there. Every finding stops the program
# that made it (-fno-sanitize-recover=all), so it fails its test. The
# scenario, soak and fault tests drive build-asan/tarven-run, so the game
# itself runs sanitized too.
set -euo pipefail
cd "$(dirname "$0")/.."
# No -Werror here: gcc's sanitizer builds warn falsely inside the standard
# library (maybe-uninitialized); the warnings are policed by the main build.
CC=${CC:-gcc} CXX=${CXX:-g++} cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVEN_SANITIZE=address,undefined -DTARVEN_SDL=OFF -DTARVEN_WERROR=OFF >/dev/null
cmake --build build-asan -j2
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j2)
