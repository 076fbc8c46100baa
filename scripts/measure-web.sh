#!/usr/bin/env bash
# Measures the browser build's figures of BENCHMARKS.md, side by side in one
# run: the runner for Node against the native runner on a whole six-level
# game; the page against a blank page in headless Chromium (time to the
# title, CPU at the question and in play); the bytes the page ships.
# Usage: scripts/measure-web.sh   (the native build in build/, or TARVEN_NATIVE_BUILD)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
native=${TARVEN_NATIVE_BUILD:-build}
scripts/web.sh --build-only >/dev/null
cmake --build "$native" -j2 --target tarven-run >/dev/null
(cd web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "## Browser build, measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores, Node $(node --version), $(chromium --version 2>/dev/null | head -n1)"
echo
echo "| what | figure | goal |"
echo "|---|---|---|"

# --- The runners: the whole game of measure.sh, every level to its minute --
times=$(scripts/time-runner.sh "$native/game" "$root/$native/tarven-run")
read -r native_ns virtual_ms <<<"$times"
times=$(scripts/time-runner.sh "$native/game" node "$root/build-web/tarven-run.js")
read -r wasm_ns _ <<<"$times"
# Node's own start, which no script can avoid: an empty program.
echo >"$work/empty.js"
times=$(scripts/time-runner.sh --start-only "$native/game" node "$work/empty.js")
read -r node_ns _ <<<"$times"
awk -v v="$virtual_ms" -v n="$native_ns" -v w="$wasm_ns" -v e="$node_ns" 'BEGIN {
  printf "| runner, whole six-level game (%.1f s virtual): native `build/tarven-run` | %.1f ms (best of 5, process start included) | |\n", v / 1000, n / 1e6
  printf "| the same under Node, `node build-web/tarven-run.js` | %.1f ms, %.2f times the native | within 3 times |\n", w / 1e6, w / n
  printf "| the same, less Node starting an empty program (%.1f ms) | %.1f ms, %.2f times the native | |\n", e / 1e6, (w - e) / 1e6, (w - e) / n }'

# --- The page against a blank page, side by side ----------------------------
node web/bench/page.mjs

# --- Bytes shipped ---------------------------------------------------------------
total=0
total_gz=0
for file in build-web/site/*; do
  size=$(stat -c %s "$file")
  gz=$(gzip -9c "$file" | wc -c)
  total=$((total + size))
  total_gz=$((total_gz + gz))
  echo "| page, $(basename "$file") | $size bytes, $gz gzipped | |"
done
echo "| page, every file | $total bytes, $total_gz gzipped | |"
