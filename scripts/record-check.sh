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
trap 'rm -rf "$work"' EXIT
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
# A pixel of the 320 x 200 screen in the 960 x 720 window.
click() { xdotool mousemove --window "$win" $(($1 * 3 + 1)) $(($2 * 36 / 10 + 1)) click 1; }
at 11;   xdotool key n          # no instructions
at 15.5; click 16 186           # the bar's first slot
at 16.5; click 118 79           # a box of the board
at 17.5; click 44 186           # the second slot
at 18.5; click 168 79           # another box
at 19.5; xdotool key space      # the water, then the evaluation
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

# The second board click, two columns to the left.
line=$(grep -n '^click$' "$rec" | sed -n 2p | cut -d: -f1)
awk -v n=$((line - 1)) 'NR == n { $0 = "move 68 79" } { print }' "$rec" > "$work/fresh/moved.txt"
status=0
(cd "$work/fresh" && "$build/tarven-run" moved.txt > moved.log) || status=$?
if [ $status -ne 3 ]; then
  echo "the recording with a click moved ended with status $status, not 3" >&2
  exit 1
fi
echo "one click moved: status 3, $(grep -m 1 ' diverged ' "$work/fresh/moved.log" | cut -d' ' -f2-)"
