#!/usr/bin/env bash
# Measures the window game (tarven) under Xvfb, side by side with an earlier
# build of it, in one run on one machine:
#  - time from start to the first title picture on the screen;
#  - peak resident memory (VmHWM);
#  - CPU at the start question, in play at rest, and in play with the mouse
#    moving all the time (xdotool, a relative motion every 8 ms);
#  - the spacing of the level clock's ticks, from the sound written to a
#    file by SDL's disk audio driver.
# Usage: scripts/measure-window.sh [REF]
#   REF: the build to compare against (default: the last commit before the
#   window's input rules came in). BUILD=folder for this tree's build (build/).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD:-build}
scripts/setup-packages.sh xvfb xdotool x11-apps >/dev/null
ref=${1:-$(git log --diff-filter=A --format=%H -1 -- src/host/sdl/sdl_input.cpp)^}
work=$(mktemp -d)
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  git worktree remove --force "$work/before" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target tarven assets >/dev/null
git worktree add --detach "$work/before" "$ref" >/dev/null 2>&1
cmake -S "$work/before" -B "$work/before/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVEN_TESTS=OFF >/dev/null
cmake --build "$work/before/build" -j2 --target tarven >/dev/null

exec 9< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r display <&9
export DISPLAY=:$display
clk=$(getconf CLK_TCK)
now_ns() { date +%s%N; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
percent() { awk -v t="$1" -v hz="$clk" -v s="$2" 'BEGIN { printf "%.2f", 100 * t / hz / s }'; }

# A relative mouse motion every 8 ms for about ten seconds, to and fro.
motion="$work/motion.xdo"
for _ in $(seq 625); do
  echo "mousemove_relative -- 6 2"
  echo "sleep 0.008"
  echo "mousemove_relative -- -6 -2"
  echo "sleep 0.008"
done >"$motion"

# Starts BIN in a fresh game folder; sets game (pid) and wid, and title_ms.
start_game() {
  local bin=$1 audio=$2
  rm -rf "$work/game" && mkdir -p "$work/game" && cp "$build"/game/TARVEN* "$work/game/"
  local start
  start=$(now_ns)
  (cd "$work/game" && SDL_AUDIODRIVER=$audio SDL_DISKAUDIOFILE="$work/sound.raw" exec "$bin") \
    2>"$work/err.txt" &
  game=$!
  wid=""
  title_ms=""
  while [ -z "$title_ms" ] && kill -0 "$game" 2>/dev/null; do
    [ -n "$wid" ] || wid=$(xdotool search --name 'Tarven Rolf' 2>/dev/null | head -n1 || true)
    if [ -n "$wid" ]; then
      xwd -id "$wid" -silent >"$work/frame.xwd" 2>/dev/null || true
      local size lit
      size=$(stat -c %s "$work/frame.xwd")
      lit=$(tr -d '\0' <"$work/frame.xwd" | wc -c)
      if [ "$size" -gt 0 ] && [ "$lit" -gt $((size / 4)) ]; then
        title_ms=$((($(now_ns) - start) / 1000000))
      fi
    fi
  done
  [ -n "$title_ms" ] || { echo "tarven ended: $(cat "$work/err.txt")" >&2; exit 1; }
}

cpu_over() {  # seconds, while the command after it runs (or sleeps)
  local seconds=$1
  shift
  local a b
  a=$(cpu_ticks "$game")
  if [ $# -gt 0 ]; then "$@"; else sleep "$seconds"; fi
  b=$(cpu_ticks "$game")
  percent $((b - a)) "$seconds"
}

start_level() {
  sleep 12  # the title animation runs about nine seconds; then the question
  local title
  title=$(xwd -id "$wid" -silent | md5sum)
  xdotool windowfocus --sync "$wid" key n
  sleep 3
  if [ "$(xwd -id "$wid" -silent | md5sum)" = "$title" ]; then
    echo "the key N did not reach the game" >&2
    exit 1
  fi
}

measure() {
  local label=$1 bin=$2
  start_game "$bin" dummy
  local question rest moving peak
  sleep 12
  question=$(cpu_over 10)
  xdotool windowfocus --sync "$wid" key n
  sleep 3
  rest=$(cpu_over 10)
  moving=$(cpu_over 10 xdotool "$motion")
  peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$game/status")
  kill -TERM "$game" 2>/dev/null
  wait "$game" 2>/dev/null || true

  # Ticks: a level's first twelve seconds with the sound written to a file
  # (48 kHz float samples, as the game asks the device); each tick is a
  # burst of 100 Hz after a second of quiet.
  start_game "$bin" disk
  start_level
  sleep 12
  kill -TERM "$game" 2>/dev/null
  wait "$game" 2>/dev/null || true
  local ticks
  ticks=$(python3 - "$work/sound.raw" <<'EOF'
import array, sys
samples = array.array('f')
with open(sys.argv[1], 'rb') as f:
    data = f.read()
samples.frombytes(data[: len(data) // 4 * 4])
rate = 48000
onsets, last_loud = [], -rate
for i, v in enumerate(samples):
    if abs(v) > 0.05:
        if i - last_loud > rate // 5:  # a new burst after 200 ms of quiet
            onsets.append(i)
        last_loud = i
gaps = [(b - a) * 1000 / rate for a, b in zip(onsets, onsets[1:])]
gaps = [g for g in gaps if g < 3000][1:]  # the ticks, not the start's tones
if gaps:
    print("%.0f to %.0f ms (%d gaps)" % (min(gaps), max(gaps), len(gaps)))
else:
    print("no ticks heard")
EOF
)
  printf '| %s | %s ms | %s MB | %s %% | %s %% | %s %% | %s |\n' "$label" "$title_ms" \
    "$((peak / 1024))" "$question" "$rest" "$moving" "$ticks"
}

echo "## Window game measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo
echo "| build | start to title picture | peak memory | CPU at the question | CPU in play, at rest | CPU in play, mouse moving every 8 ms | level clock ticks |"
echo "|---|---|---|---|---|---|---|"
measure "before ($(git rev-parse --short "$ref"))" "$work/before/build/tarven"
measure "now ($(git rev-parse --short HEAD))" "$root/$build/tarven"
