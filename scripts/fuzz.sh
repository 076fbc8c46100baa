#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UBSan) in
# build-fuzz and runs each for a bounded time from its seed corpus. A crash,
# a hang (-timeout), a sanitizer report or an uncaught exception fails.
#   FUZZ_SECONDS=600 scripts/fuzz.sh           # longer runs (default 15 s each)
#   FUZZ_SECONDS=600 scripts/fuzz.sh fuzz_music  # one target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-15}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_score_file fuzz_asset_file fuzz_script_line fuzz_script fuzz_music)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVEN_FUZZ=ON -DTARVEN_TESTS=OFF -DTARVEN_SDL=OFF -DTARVEN_SANITIZE=address,undefined \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build build-fuzz -j2 --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  # New inputs go to a scratch corpus; the seeds in the repository stay as they are.
  work=build-fuzz/corpus/$name
  mkdir -p "$work" build-fuzz/artifacts
  echo "== $target: ${seconds}s"
  if ! build-fuzz/fuzz/$target "$work" fuzz/corpus/$name -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -max_len=4096 -close_fd_mask=3 -print_final_stats=1 \
      -artifact_prefix=build-fuzz/artifacts/$name- 2>build-fuzz/$name.log; then
    tail -n 60 build-fuzz/$name.log
    echo "fuzz: $target found a fault; the input is in build-fuzz/artifacts/" >&2
    status=1
  else
    grep -E '^stat::(number_of_executed_units|new_units_added)' build-fuzz/$name.log | tr '\n' ' '
    echo
  fi
done
exit $status
