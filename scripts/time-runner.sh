#!/usr/bin/env bash
# Times a runner on the whole-game script (bench/whole_game.script) in a
# fresh folder holding the asset files of GAME_DIR: best of five runs, the
# process start included. Prints "BEST_NS VIRTUAL_MS"; fails when the game
# did not end well.
# Usage: scripts/time-runner.sh [--start-only] GAME_DIR RUNNER [ARGS...]
#   e.g. scripts/time-runner.sh build/game node build-web/tarven-run.js
#   --start-only: a program that plays no game (Node's own start): its time
#   alone, no log looked at.
set -euo pipefail
check=1
[ "${1:-}" = --start-only ] && { check=0; shift; }
game_dir=$1
shift
# The runs are made in a folder of their own: paths given are found from here.
command=()
for word in "$@"; do
  if [[ "$word" == */* && -e "$word" ]]; then command+=("$(realpath "$word")"); else command+=("$word"); fi
done
script=$(cd "$(dirname "$0")/.." && pwd)/bench/whole_game.script
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
cp "$game_dir"/TARVEN* "$run/"
best_ns=0
for _ in 1 2 3 4 5; do
  rm -f "$run/TARVROL.SCR"
  start=$(date +%s%N)
  (cd "$run" && "${command[@]}" "$script" >"$run/game.log")
  took=$(($(date +%s%N) - start))
  if [ "$best_ns" -eq 0 ] || [ "$took" -lt "$best_ns" ]; then best_ns=$took; fi
done
if [ "$check" -eq 0 ]; then
  echo "$best_ns 0"
  exit 0
fi
grep -q ' exit 0$' "$run/game.log" || { echo "the scripted game did not end well" >&2; exit 1; }
echo "$best_ns $(tail -n 1 "$run/game.log" | cut -d' ' -f1)"
