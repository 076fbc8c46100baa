#!/usr/bin/env bash
# Measures the window game (tarven) under Xvfb, side by side with an earlier
# build of it, in one run on one machine:
#  - time from start to the first title picture on the screen (best of 3);
#  - peak resident memory (VmHWM);
#  - CPU at the start question, in play at rest, and in play with the mouse
#    moving all the time (xdotool, a relative motion every 8 ms);
#  - the spacing of the level clock's seconds: when its digits change on the
#    screen (the tick sounds at the same update of the clock);
#  - CPU of each thread while the game waits in each of its resting states
#    (the question, the pager, a level at rest, the key wait after a level,
#    the menu), with SDL's dummy sound driver, a PulseAudio server playing
#    into its null sink, and ALSA's null device.
# Usage: scripts/measure-window.sh [REF]
#   REF: the build to compare against (default: the last commit before the
#   window's input rules came in), or BEFORE_BIN=path/to/tarven for one
#   already built. BUILD=folder for this tree's build (build/).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD:-build}
scripts/setup-packages.sh xvfb xdotool x11-apps python3 pulseaudio >/dev/null
ref=${1:-$(git log --diff-filter=A --format=%H -1 -- src/host/sdl/sdl_input.cpp)^}
work=$(mktemp -d)
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${pulse_pid:-}" ] && kill "$pulse_pid" 2>/dev/null || true
  git worktree remove --force "$work/before" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" -j2 --target tarven assets >/dev/null
before=${BEFORE_BIN:-}  # an earlier build's tarven, instead of building REF
if [ -z "$before" ]; then
  git worktree add --detach "$work/before" "$ref" >/dev/null 2>&1
  cmake -S "$work/before" -B "$work/before/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVEN_TESTS=OFF "${launcher[@]}" >/dev/null
  cmake --build "$work/before/build" -j2 --target tarven >/dev/null
  before=$work/before/build/tarven
fi

# ALSA's null device: a real ALSA device that plays into nothing (and,
# never blocking, lets SDL's sound thread spin while it is open).
mkdir -p "$work/home" "$work/run"
echo 'pcm.!default { type null }' >"$work/home/.asoundrc"
# A PulseAudio server of our own, playing into its null sink at the pace of
# a real one.
HOME=$work/home XDG_RUNTIME_DIR=$work/run pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  -L "module-null-sink sink_name=silent" -L module-native-protocol-unix -L module-always-sink \
  >"$work/pulse.log" 2>&1 &
pulse_pid=$!

exec 9< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -br -nolisten tcp 2>/dev/null)  # -br: a black root, so only the game lights the screen
xvfb_pid=$!
read -r display <&9
export DISPLAY=:$display
clk=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Every thread of a process: "name ticks" a line (the name may hold blanks).
thread_ticks() {
  local t
  for t in /proc/"$1"/task/*/stat; do
    sed -E 's/^[0-9]+ \((.*)\) (.*)$/\1|\2/' "$t" 2>/dev/null |
      awk -F'|' '{ split($2, f, " "); gsub(/ /, "_", $1); print $1, f[12] + f[13] }'
  done
}
percent() { awk -v t="$1" -v hz="$clk" -v s="$2" 'BEGIN { printf "%.2f", 100 * t / hz / s }'; }

# A relative mouse motion every 8 ms for about ten seconds, to and fro.
motion="$work/motion.xdo"
for _ in $(seq 625); do
  echo "mousemove_relative -- 6 2"
  echo "sleep 0.008"
  echo "mousemove_relative -- -6 -2"
  echo "sleep 0.008"
done >"$motion"

# Xlib through ctypes, for the two pixel readers below: pixels of the screen
# read as they are, with nothing of the program's own.
cat >"$work/x11.py" <<'EOF'
import ctypes, ctypes.util, subprocess, sys, time
x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.c_void_p]
EOF

# Time from starting a program to the first title picture on the screen: a
# few pixels of the screen read with Xlib every 2 ms (an xwd of the window
# takes longer than the start itself). Prints milliseconds.
cat "$work/x11.py" - >"$work/first_frame.py" <<'EOF'
display = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(display)
# Nine points over the middle of a 1024 x 768 screen, inside the window.
points = [(512 + dx, 384 + dy) for dx in (-200, 0, 200) for dy in (-150, 0, 150)]
start = time.monotonic()
game = subprocess.Popen(sys.argv[1:], stderr=subprocess.DEVNULL)
found = None
while found is None and time.monotonic() - start < 20:
    lit = 0
    for x, y in points:
        image = x11.XGetImage(display, root, x, y, 1, 1, 0xFFFFFFFF, 2)
        if image:
            lit += (x11.XGetPixel(image, 0, 0) & 0xFFFFFF) != 0
            x11.XDestroyImage(image)
    if lit >= 6:
        found = time.monotonic() - start
    else:
        time.sleep(0.002)
print("%.0f" % (found * 1000) if found is not None else "none")
game.terminate()
game.wait()
EOF

# The moments the level clock's digits change in the window WID over SECONDS:
# the gaps between them, in ms. The digits are the screen's top-right 16 x 8
# pixels, found in the 4:3 picture centred in the window.
cat "$work/x11.py" - >"$work/clock_digits.py" <<'EOF'
x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
display = x11.XOpenDisplay(None)
window = int(sys.argv[1])
root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
x11.XGetGeometry(display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                 ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth))
pw = min(w.value, h.value * 4 // 3)
ph = pw * 3 // 4
left, top = (w.value - pw) // 2, (h.value - ph) // 2
box = (left + pw * 304 // 320, top, pw * 16 // 320, ph * 8 // 200)

def digits():
    image = x11.XGetImage(display, window, box[0], box[1], box[2], box[3], 0xFFFFFFFF, 2)
    if not image:
        return None
    seen = tuple(x11.XGetPixel(image, i, j) for i in range(0, box[2], 2) for j in range(0, box[3], 2))
    x11.XDestroyImage(image)
    return seen

changes, last, end = [], digits(), time.monotonic() + float(sys.argv[2])
while time.monotonic() < end:
    now = digits()
    if now != last:
        changes.append(time.monotonic())
        last = now
    time.sleep(0.002)
gaps = [(b - a) * 1000 for a, b in zip(changes, changes[1:])]
if gaps:
    print("%.0f to %.0f ms (%d seconds seen)" % (min(gaps), max(gaps), len(gaps)))
else:
    print("no change seen")
EOF

# The best of three starts, each in a fresh game folder.
title_time() {
  local bin=$1 best="" t
  for _ in 1 2 3; do
    rm -rf "$work/game" && mkdir -p "$work/game" && cp "$build"/game/TARVEN* "$work/game/"
    t=$(cd "$work/game" && SDL_AUDIODRIVER=dummy python3 "$work/first_frame.py" "$bin")
    if [ "$t" != none ] && { [ -z "$best" ] || [ "$t" -lt "$best" ]; }; then best=$t; fi
    sleep 0.5
  done
  echo "${best:-none}"
}

# Starts BIN in a fresh game folder and waits for its window; sets game (pid)
# and wid. Now and then a program started right after another ended finds
# no X server to talk to: it is started again, up to three times.
start_game() {
  local bin=$1 audio=$2 try
  for try in 1 2 3; do
    rm -rf "$work/game" && mkdir -p "$work/game" && cp "$build"/game/TARVEN* "$work/game/"
    (cd "$work/game" && HOME=$work/home XDG_RUNTIME_DIR=$work/run SDL_AUDIODRIVER=$audio exec "$bin") \
      2>"$work/err.txt" &
    game=$!
    wid=""
    while [ -z "$wid" ] && kill -0 "$game" 2>/dev/null; do
      wid=$(xdotool search --name 'Tarven Rolf' 2>/dev/null | head -n1 || true)
      sleep 0.05
    done
    [ -n "$wid" ] && return 0
    wait "$game" 2>/dev/null || true
    sleep 1
  done
  echo "tarven ended: $(cat "$work/err.txt")" >&2
  exit 1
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
  title=$(xwd -id "$wid" -silent | md5sum)  # to see that the key reached the game
  xdotool windowfocus --sync "$wid" key n
  sleep 3
  if [ "$(xwd -id "$wid" -silent | md5sum)" = "$title" ]; then
    echo "the key N did not reach the game" >&2
    exit 1
  fi
}

# The process's CPU over SECONDS, and the sound thread's share of it:
# "total % (sound %)". Threads are told apart by name (SDL's sound thread
# is SDLAudioP...); threads that come and go meanwhile count whole.
threads_over() {
  local seconds=$1 before after
  before=$(thread_ticks "$game")
  sleep "$seconds"
  after=$(thread_ticks "$game")
  awk -v hz="$clk" -v s="$seconds" '
    NR == FNR { was[$1] += $2; next }
    { now[$1] += $2 }
    END {
      for (n in was) if (!(n in now)) now[n] = was[n]
      for (n in now) { d = now[n] - was[n]; total += d; if (n ~ /^SDLAudio/) sound += d }
      printf "%.2f %% (sound %.2f)", 100 * total / hz / s, 100 * sound / hz / s
    }' <(echo "$before") <(echo "$after")
}

# The game waiting in each of its resting states, ten seconds each.
states() {
  local label=$1 bin=$2 audio=$3
  local question pager level keywait menu
  start_game "$bin" "$audio"
  sleep 12
  question=$(threads_over 10)
  xdotool windowfocus --sync "$wid" key y
  sleep 2
  pager=$(threads_over 10)
  kill -TERM "$game" 2>/dev/null
  wait "$game" 2>/dev/null || true
  start_game "$bin" "$audio"
  start_level
  level=$(threads_over 10)
  xdotool key space
  sleep 16  # the water and the count, about 14 seconds; then PRESS ANY KEY
  keywait=$(threads_over 10)
  xdotool key x
  sleep 2
  menu=$(threads_over 10)
  kill -TERM "$game" 2>/dev/null
  wait "$game" 2>/dev/null || true
  printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$label" "$audio" "$question" "$pager" \
    "$level" "$keywait" "$menu"
}

measure() {
  local label=$1 bin=$2
  local title_ms
  title_ms=$(title_time "$bin")
  start_game "$bin" dummy
  local question rest moving peak
  sleep 12  # the title animation runs about nine seconds; then the question
  question=$(cpu_over 10)
  xdotool windowfocus --sync "$wid" key n
  sleep 3
  rest=$(cpu_over 10)
  moving=$(cpu_over 10 xdotool "$motion")
  peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$game/status")
  kill -TERM "$game" 2>/dev/null
  wait "$game" 2>/dev/null || true

  # The level clock: when its digits change on the screen (the tick sounds at
  # the same update), read every 2 ms over twelve seconds of play.
  start_game "$bin" dummy
  start_level
  local ticks
  ticks=$(python3 "$work/clock_digits.py" "$wid" 12)
  kill -TERM "$game" 2>/dev/null
  wait "$game" 2>/dev/null || true
  printf '| %s | %s ms | %s MB | %s %% | %s %% | %s %% | %s |\n' "$label" "$title_ms" \
    "$((peak / 1024))" "$question" "$rest" "$moving" "$ticks"
}

echo "## Window game measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo
echo "| build | start to title picture | peak memory | CPU at the question | CPU in play, at rest | CPU in play, mouse moving every 8 ms | level clock, seconds apart |"
echo "|---|---|---|---|---|---|---|"
measure "before (${BEFORE_BIN:-$(git rev-parse --short "$ref")})" "$before"
measure "now ($(git rev-parse --short HEAD))" "$root/$build/tarven"

echo
echo "CPU of the process while it waits (in brackets: its sound thread), ten seconds each:"
echo
echo "| build | sound | question | pager | level at rest | key wait after a level | menu |"
echo "|---|---|---|---|---|---|---|"
for audio in dummy pulseaudio alsa; do
  states "before (${BEFORE_BIN:-$(git rev-parse --short "$ref")})" "$before" "$audio"
  states "now ($(git rev-parse --short HEAD))" "$root/$build/tarven" "$audio"
done
