#!/usr/bin/env bash
# Measures, side by side in one run, the figures of BENCHMARKS.md:
#  - the runner playing a whole scripted six-level game: real time against
#    the game's virtual time;
#  - tarven in an X window (Xvfb) with SDL's dummy audio: time from start to
#    the title picture on the screen, CPU use over ten seconds at the start
#    question and over ten seconds of a level in play, and peak memory;
#  - the benchmark program: the flood fill of the largest board region and a
#    whole evaluation's pixel work, and the runner's speed.
# Usage: scripts/measure.sh            (builds into build/, or BUILD=folder)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD:-build}
scripts/setup-packages.sh xvfb xdotool x11-apps >/dev/null
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target tarven tarven-run tarven-bench assets >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now_ns() { date +%s%N; }

echo "## Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo

# --- The runner: a whole six-level game, every level played to its minute --
times=$(scripts/time-runner.sh "$build/game" "$root/$build/tarven-run")
read -r best_ns virtual_ms <<<"$times"
awk -v v="$virtual_ms" -v r="$best_ns" 'BEGIN {
  printf "| runner, whole six-level game | %.1f s virtual in %.1f ms real (best of 5, process start included) | %.0fx real time |\n",
         v / 1000, r / 1e6, (v / 1000) / (r / 1e9) }'

# --- tarven in Xvfb -------------------------------------------------------------
exec 9< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r display <&9
export DISPLAY=:$display
mkdir -p "$work/sdl" && cp "$build"/game/TARVEN* "$work/sdl/"
clk=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
start=$(now_ns)
(cd "$work/sdl" && SDL_AUDIODRIVER=dummy exec "$root/$build/tarven") 2>"$work/sdl.err" &
game=$!
# The title picture is on the screen when most of the window is no longer black.
wid=""
title_ms=""
while [ -z "$title_ms" ] && kill -0 "$game" 2>/dev/null; do
  [ -n "$wid" ] || wid=$(xdotool search --name 'Tarven Rolf' 2>/dev/null | head -n1 || true)
  if [ -n "$wid" ]; then
    xwd -id "$wid" -silent >"$work/frame.xwd" 2>/dev/null || true
    size=$(stat -c %s "$work/frame.xwd")
    lit=$(tr -d '\0' <"$work/frame.xwd" | wc -c)
    if [ "$size" -gt 0 ] && [ "$lit" -gt $((size / 4)) ]; then
      title_ms=$((($(now_ns) - start) / 1000000))
    fi
  fi
done
[ -n "$title_ms" ] || { echo "tarven ended: $(cat "$work/sdl.err")" >&2; exit 1; }
echo "| tarven, start to the title picture on the screen | ${title_ms} ms (window polled with xwd) | |"

# The title animation runs about nine seconds; then the question waits.
sleep 12
a=$(cpu_ticks "$game"); sleep 10; b=$(cpu_ticks "$game")
awk -v t=$((b - a)) -v hz="$clk" 'BEGIN {
  printf "| tarven, waiting at the start question | %.1f %% of one core over 10 s | goal < 2 %% |\n", 100 * t / hz / 10 }'
title=$(xwd -id "$wid" -silent | md5sum)
xdotool windowfocus --sync "$wid" key n
sleep 4  # the level is laid out; play and the level clock run
if [ "$(xwd -id "$wid" -silent | md5sum)" = "$title" ]; then
  echo "the key N did not reach the game: no level to measure" >&2
  exit 1
fi
a=$(cpu_ticks "$game"); sleep 10; b=$(cpu_ticks "$game")
awk -v t=$((b - a)) -v hz="$clk" 'BEGIN {
  printf "| tarven, a level in play | %.1f %% of one core over 10 s | goal < 2 %% |\n", 100 * t / hz / 10 }'
peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$game/status")
echo "| tarven, peak memory (VmHWM) | $((peak / 1024)) MB | |"
kill -TERM "$game"; wait "$game" || true
kill "$xvfb_pid" 2>/dev/null || true

# --- The benchmark program ---------------------------------------------------------
echo
"$build/tarven-bench" --benchmark_min_time=1 2>/dev/null | sed -n '/^Benchmark/,$p' | sed 's/^/    /'
