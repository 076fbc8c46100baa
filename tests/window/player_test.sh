#!/usr/bin/env bash
# The window game as a player meets it, under Xvfb with xdotool's real X
# events: the pointer put on a box with an absolute move (as a tablet, a
# touch screen or a VNC viewer puts it) and a click there digs there; another
# window focused for ten seconds in a level pauses the game ("paused" in the
# title) and costs the level clock no second; the window shows the art's
# icon; too large a scale fits the screen; no sound device is one line; a
# replay says so in the title. The sitting is recorded and
# replayed by tarven-run, which checks every screen and tells machine time.
# Usage: player_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
for tool in xvfb-run xdotool xeyes python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (scripts/test.sh installs it)"
    exit 77
  fi
done
work=$(mktemp -d /tmp/tarven-player.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/play" "$work/home"
cp "$build"/game/TARVEN* "$work/play/"

cat >"$work/hands.sh" <<'HANDS'
#!/bin/bash
# Inside the X server: the game, another program, and a player's hands.
set -u
game_bin=$1 work=$2
cd "$work/play"
# Starts the game (ENV... -- ARGS...) and waits for its window: sets game and
# win. Now and then, on a busy machine, a program finds no X server to talk
# to at its start (so did the window game before): it is started again.
start() {
  local try
  for try in 1 2 3; do
    env "$@" &
    game=$!
    win=""
    for _ in $(seq 100); do
      win=$(xdotool search --name "Tarven Rolf" 2>/dev/null | head -n 1)
      [ -n "$win" ] && return 0
      kill -0 $game 2>/dev/null || break
      sleep 0.1
    done
    kill $game 2>/dev/null
    wait $game
  done
  echo "no window" >&2
  exit 1
}
start HOME="$work/home" SDL_AUDIODRIVER=dummy "$game_bin" --record rec.txt 2>err.txt
xdotool windowfocus --sync "$win"
if command -v xprop >/dev/null; then xprop -id "$win" _NET_WM_ICON | head -c 200 >"$work/icon"; fi
eval "$(xdotool getwindowgeometry --shell "$win")"  # X, Y, WIDTH, HEIGHT: a 4:3 window
# The screen's pixel (x, y) on the X screen: absolute places, no motion.
# x: inside the pixel's first mouse unit (two a pixel), y: its middle.
place() { echo $((X + (4 * $1 + 1) * WIDTH / 1280)) $((Y + (2 * $2 + 1) * HEIGHT / 400)); }
sleep 11
xdotool key n
sleep 3
xdotool mousemove $(place 16 186); sleep 0.3; xdotool click 1; sleep 0.5  # the bar's first slot
xdotool mousemove $(place 118 79); sleep 0.3
date +%s.%N >"$work/dug_at"
xdotool click 1; sleep 0.5                                                 # a box of the board
xeyes -geometry 100x100+0+0 &
other=$!
for _ in $(seq 50); do
  eyes=$(xdotool search --name xeyes 2>/dev/null | head -n 1)
  [ -n "$eyes" ] && break
  sleep 0.1
done
xdotool windowfocus "$eyes"
sleep 1
xdotool getwindowname "$win" >"$work/title_away"
sleep 9
xdotool windowfocus --sync "$win"
sleep 1
xdotool mousemove $(place 200 100)
date +%s.%N >"$work/back_at"
sleep 0.5
xdotool getwindowname "$win" >"$work/title_back"
kill $other
kill -TERM $game
wait $game

# Too large a scale, and a sound device that cannot be opened (ALSA asked
# for a card that is not there): the window fits the screen, and standard
# error says both, one line each.
mkdir -p "$work/home2"
echo 'pcm.!default { type hw card 9 }' >"$work/home2/.asoundrc"
start HOME="$work/home2" SDL_AUDIODRIVER=alsa "$game_bin" --scale 8 2>"$work/small.err"
xdotool getwindowgeometry --shell "$win" >"$work/small.geometry"
kill -TERM $game
wait $game

# A replay says so in the title, and once it has ended, that scores are
# not kept from there on.
printf 'clock 10:00:00.00\nscore-file none\nwait 1500.000ms\nkey n\n' >"$work/short.txt"
start HOME="$work/home" SDL_AUDIODRIVER=dummy "$game_bin" --replay "$work/short.txt" 2>/dev/null
xdotool getwindowname "$win" >"$work/title_replay"
sleep 3
xdotool getwindowname "$win" >"$work/title_after_replay"
kill -TERM $game
wait $game
exit 0
HANDS
chmod +x "$work/hands.sh"
xvfb-run -a -s "-screen 0 1024x768x24" "$work/hands.sh" "$build/tarven" "$work"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
rec=$work/play/rec.txt
grep -q "paused" "$work/title_away" || fail "the title away from the window: $(cat "$work/title_away")"
grep -q "paused" "$work/title_back" && fail "still paused once back: $(cat "$work/title_back")"

# --scale 8 on a 1024 x 768 screen, and no sound device.
. "$work/small.geometry"
[ "$WIDTH" -le 1024 ] && [ "$HEIGHT" -le 768 ] || fail "--scale 8 made a window of $WIDTH x $HEIGHT"
grep -q "does not fit the screen" "$work/small.err" || fail "--scale 8: nothing said: $(cat "$work/small.err")"
[ "$(grep -c "no sound device: playing silently" "$work/small.err")" -eq 1 ] ||
  fail "no sound device: not said once: $(cat "$work/small.err")"
grep -q "ALSA" "$work/small.err" && fail "ALSA's own messages came through: $(cat "$work/small.err")"

grep -q " - replay" "$work/title_replay" || fail "a replay's title: $(cat "$work/title_replay")"
grep -q "scores from here are not kept" "$work/title_after_replay" ||
  fail "the title after a replay: $(cat "$work/title_after_replay")"

# The art's icon (64 x 64) in the title bar and the task bar.
if [ -f "$work/icon" ]; then
  grep -q "Icon (64 x 64)" "$work/icon" || fail "no window icon: $(cat "$work/icon")"
fi

# The recording replays exactly; the box the click was made on was dug.
mkdir -p "$work/replay"
cp "$build"/game/TARVEN* "$work/replay/"
replay() {  # SCRIPT DUMP
  (cd "$work/replay" && rm -f TARVROL.SCR && { cat "$1"; echo "dump $2"; } >run.txt &&
    "$build/tarven-run" run.txt >run.log) || { cat "$work/replay/run.log"; return 1; }
  ! grep ' diverged ' "$work/replay/run.log"
}
grep -q '^move 118 79$' "$rec" || fail "the absolute move did not reach the box: $(grep '^move' "$rec" | tr '\n' ' ')"
# Up to the click on the box, without it: the box as it was.
awk '/^move 118 79$/ { print; exit } { print }' "$rec" >"$work/before.txt"
replay "$rec" after.dump || fail "the recording did not replay exactly"
replay "$work/before.txt" before.dump || fail "the recording's first part did not replay"
python3 - "$work/replay/before.dump" "$work/replay/after.dump" <<'PY' || fail "the click on the box did not dig there"
import sys
a, b = (open(p, "rb").read()[:64000] for p in sys.argv[1:])
box = lambda d: bytes(d[y * 320 + x] for y in range(69, 90) for x in range(106, 131))
sys.exit(0 if box(a) != box(b) else 1)
PY

# Machine time between the click and the move after coming back: the time
# present only, not the ten seconds away.
python3 - "$rec" "$(cat "$work/dug_at")" "$(cat "$work/back_at")" <<'PY' || fail "the level clock ran while the player was away"
import sys
lines = open(sys.argv[1]).read().split("\n")
at, t, marks = 0.0, {}, []
for line in lines:
    if line.startswith("wait ") and line.endswith("ms"):
        at += float(line[5:-2])
    elif line == "move 118 79" or line == "move 200 100":
        marks.append((line, at))
clicked = [m for m in marks if m[0] == "move 118 79"][-1][1]
back = [m for m in marks if m[0] == "move 200 100"][-1][1]
machine = (back - clicked) / 1000
wall = float(sys.argv[3]) - float(sys.argv[2])
print(f"between the click and the move: {wall:.1f} s on the wall clock, {machine:.1f} s of machine time")
sys.exit(0 if wall - machine > 9 and machine > 0.5 else 1)
PY

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "the window game took an absolute pointer and paused while the player was away"
