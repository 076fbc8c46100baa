#!/bin/bash
# A sitting played in the window with real keys and clicks (xdotool under
# Xvfb) and recorded with --record: the title, level 1 with two canal pieces
# placed, the space bar, the evaluation, the menu, quitting. Replayed by
# tarven-run in a fresh folder it must end with status 0 and no divergence;
# the same recording with one click moved must end with status 3.
# About 45 s of real time.
#
# usage: scripts/record-check.sh [BUILD_DIR]    (default: build)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tarven-record-check-XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
for dir in play fresh; do
  mkdir "$work/$dir"
  cp "$build"/game/TARVEN1.OVL "$build"/game/TARVEN2.OVL "$build"/game/TARVEN.DAT "$work/$dir"/
done

cat > "$work/hands.sh" <<'HANDS'
#!/bin/bash
# Runs inside the X server: the game and a player's hands.
set -u
cd "$2"
SDL_AUDIODRIVER=dummy "$1" --record rec.txt &
game=$!
for _ in $(seq 50); do
  win=$(xdotool search --name "Tarven Rolf" 2>/dev/null | head -n 1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no window" >&2; kill $game; exit 1; }
xdotool windowfocus --sync "$win"
start=$(date +%s.%N)
at() { sleep "$(awk -v s="$start" -v t="$1" -v n="$(date +%s.%N)" 'BEGIN { d = s + t - n; print (d > 0 ? d : 0) }')"; }
# The window holds the mouse while the game shows its arrow: relative
# motion, 2/3 of a mouse unit a window pixel across, 5/18 down. The pointer
# is first pushed into the top-left corner of the game's limits (x 8, y 6),
# then moved from there to the pixel (x, y).
to() {
  xdotool mousemove_relative -- -2000 -2000
  sleep 0.1
  xdotool mousemove_relative -- $(((2 * $1 - 8) * 3 / 2)) $(((($2 - 6) * 18 + 4) / 5))
  sleep 0.2
}
# Into the bar: down to its edge (the game then holds the pointer in the
# bar), then on to the slot's middle.
slot() {
  xdotool mousemove_relative -- -2000 -2000
  sleep 0.1
  xdotool mousemove_relative -- $(((2 * $1 - 8) * 3 / 2)) 700
  sleep 0.3
  xdotool mousemove_relative -- 0 36
  sleep 0.2
}
at 11;   xdotool key n          # no instructions
at 15;   slot 16; xdotool click 1   # the bar's first slot
at 16.5; to 118 79; xdotool click 1 # a box of the board
at 17.5; slot 44; xdotool click 1   # the second slot
at 19;   to 168 79; xdotool click 1 # another box
at 20;   xdotool key space      # the water, then the evaluation
at 34;   xdotool key x          # past the evaluation to the menu
at 36;   xdotool key q          # quit: the closing screen
at 38.5; xdotool key x          # the program ends
wait $game
HANDS
chmod +x "$work/hands.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" "$work/hands.sh" "$build/tarven" "$work/play"

rec="$work/play/rec.txt"
grep -q '^key space$' "$rec" && [ "$(grep -c '^click$' "$rec")" -ge 4 ] || {
  echo "the sitting was not played as meant:" >&2
  cat "$rec" >&2
  exit 1
}
cp "$rec" "$work/fresh/rec.txt"
status=0
(cd "$work/fresh" && "$build/tarven-run" rec.txt > replay.log) || status=$?
if [ $status -ne 0 ] || grep -q ' diverged ' "$work/fresh/replay.log"; then
  echo "the replay ended with status $status:" >&2
  grep ' diverged ' "$work/fresh/replay.log" >&2
  exit 1
fi
echo "replayed: status 0, $(grep -c '^expect-screen' "$rec") screens matched"

# The first board click (the second click), two columns to the left: the
# last pointer move before it.
click=$(grep -n '^click$' "$rec" | sed -n 2p | cut -d: -f1)
move=$(head -n "$click" "$rec" | grep -n '^move ' | tail -n 1 | cut -d: -f1)
board=$(sed -n "${move}p" "$rec")
case "$board" in
  "move mouse "*) y=${board##* } ;;
  "move "*) y=${board##* } ;;
  *) y=-1 ;;
esac
if [ "$y" -lt 6 ] || [ "$y" -ge 172 ]; then
  echo "the first board click did not land on the board ($board):" >&2
  cat "$rec" >&2
  exit 1
fi
awk -v n="$move" 'NR == n { $0 = "move 68 79" } { print }' "$rec" > "$work/fresh/moved.txt"
if cmp -s "$rec" "$work/fresh/moved.txt"; then
  echo "moving the click changed nothing: $board" >&2
  exit 1
fi
status=0
(cd "$work/fresh" && "$build/tarven-run" moved.txt > moved.log) || status=$?
if [ $status -ne 3 ]; then
  echo "the recording with a click moved ended with status $status, not 3:" >&2
  diff "$rec" "$work/fresh/moved.txt" >&2
  cat "$rec" >&2
  exit 1
fi
echo "one click moved: status 3, $(grep -m 1 ' diverged ' "$work/fresh/moved.log" | cut -d' ' -f2-)"
