#!/usr/bin/env bash
# The Windows zip under wine, as a player gets it: unpacked into a folder
# whose name has a space and letters beyond ASCII,
#  - the unit tests of the Windows file code (replace, merge, a file held
#    open, UTF-8 paths),
#  - every golden session through tarven-run.exe, byte for byte, in game
#    folders with such names too,
#  - the programs started elsewhere play from their own folder (the folder
#    choice's unit test, and tarven-run.exe on a golden session),
#  - tarven.exe in a window (Xvfb): the title shows (not black), N starts
#    the first level, and the sitting it recorded replays exactly in the
#    native runner.
# Builds the zip first (scripts/windows.sh). Its own wine prefix, in a
# temporary folder removed at the end.
#
# usage: scripts/windows-test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/windows.sh
scripts/setup-packages.sh xvfb xauth xdotool x11-apps python3
zip=$(ls build-win/tarven-rolf-*-win64.zip)

work=$(mktemp -d "${TMPDIR:-/tmp}/tarven-windows-XXXXXX")
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Wine's prefix knows the player's folders (%APPDATA%): keep them in here.
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"

step() { printf -- '-- %s\n' "$1"; }

step "unpacking $(basename "$zip")"
place="$work/Spiele für Tarven Rolf"
mkdir -p "$place"
(cd "$place" && cmake -E tar xf "$root/$zip")
game=$(ls -d "$place"/tarven-rolf-*-win64)
for file in tarven.exe tarven-run.exe SDL2.dll TARVEN1.OVL TARVEN2.OVL TARVEN.DAT README.txt \
  LICENSE.txt SDL2-LICENSE.txt; do
  [ -f "$game/$file" ] || { echo "the zip has no $file" >&2; exit 1; }
done
wineboot -i >/dev/null 2>&1 || true

step "unit tests of the Windows file code"
(cd "$place" && wine "$root/build-win/game/os_tests.exe" --gtest_brief=1)

step "golden sessions through tarven-run.exe"
mkdir -p "$work/Kopie ÅØ/golden"
cp tests/golden/*.script tests/golden/*.log tests/golden/*.dumps tests/golden/*.sh \
  "$work/Kopie ÅØ/golden/"
mkdir -p "$work/Spielordner Ünï"
TMPDIR="$work/Spielordner Ünï" sh "$work/Kopie ÅØ/golden/check.sh" build/game wine \
  "$game/tarven-run.exe"

step "the programs' folder is the game folder, from wherever they start"
cp build-win/game/os_tests.exe "$game/"
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && wine "$game/os_tests.exe" --gtest_filter='Win32FoldersTest.*') \
  > "$work/folders.log" || { cat "$work/folders.log" >&2; exit 1; }
if grep -q SKIPPED "$work/folders.log"; then
  echo "the test of the programs' folder did not run beside the assets" >&2
  exit 1
fi
rm "$game/os_tests.exe"
# The runner too, which plays in a copy: the player's table stays untouched.
session=tests/golden/six-levels-and-top-five
(cd "$work/elsewhere" && wine "$game/tarven-run.exe" "$root/$session.script" > run.log)
cmp "$session.log" "$work/elsewhere/run.log"
[ ! -e "$game/TARVROL.SCR" ] || { echo "the runner wrote the player's score file" >&2; exit 1; }

step "the window: the title, then N starts the first level"
# Wine's desktop takes the display it was started with: none, until now.
wineserver -k 2>/dev/null || true
cat > "$work/hands.sh" <<'HANDS'
#!/bin/bash
# Runs inside the X server: the game and a player's hands.
set -u
cd "$1"
SDL_AUDIODRIVER=dummy wine ./tarven.exe --record rec.txt > window.out 2>&1 &
game=$!
for _ in $(seq 300); do
  win=$(xdotool search --name "Tarven Rolf" 2>/dev/null | head -n 1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no window" >&2; kill $game; exit 1; }
sleep 11   # the title animation
xwd -id "$win" -silent > title.xwd
xdotool windowfocus --sync "$win"
xdotool key n
sleep 3
xwd -id "$win" -silent > level.xwd
xdotool key q; sleep 1; xdotool key q; sleep 3; xdotool key x   # quit, closing screen, end
for _ in $(seq 100); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
kill $game 2>/dev/null
wait $game
HANDS
chmod +x "$work/hands.sh"
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" "$work/hands.sh" "$game" || status=$?
[ $status -eq 0 ] || { echo "tarven.exe ended with status $status" >&2; cat "$game/window.out" >&2; exit 1; }
# How much of each picture is lit, and how much of the level differs from the title.
python3 - "$game/title.xwd" "$game/level.xwd" <<'PY'
import struct, sys
def pixels(path):
    data = open(path, 'rb').read()
    f = struct.unpack('>25I', data[:100])
    size, width, height, bpp, line, ncolors = f[0], f[4], f[5], f[11], f[12], f[19]
    order = '<' if f[7] == 0 else '>'
    at = size + 12 * ncolors
    step = bpp // 8
    rgb = f[14] | f[15] | f[16]
    return [struct.unpack(order + 'I', data[at + y * line + x * step:at + y * line + x * step + 4])[0] & rgb
            for y in range(0, height, 2) for x in range(0, width, 2)]
title, level = pixels(sys.argv[1]), pixels(sys.argv[2])
lit = lambda p: sum(1 for v in p if v) / len(p)
changed = sum(1 for a, b in zip(title, level) if a != b) / len(title)
print(f"title {lit(title):.0%} lit, first level {lit(level):.0%} lit, {changed:.0%} changed")
if lit(title) < 0.3 or lit(level) < 0.3 or changed < 0.2:
    sys.exit("the window did not show the title and then the first level")
PY
tr -d '\r' < "$game/rec.txt" | grep -qx 'key n' || { echo "the window's recording has no key n:" >&2; cat "$game/rec.txt" >&2; exit 1; }
mkdir "$work/replay"
cp build/game/TARVEN1.OVL build/game/TARVEN2.OVL build/game/TARVEN.DAT "$game/rec.txt" "$work/replay/"
status=0
(cd "$work/replay" && "$root/build/tarven-run" rec.txt > replay.log) || status=$?
if [ $status -ne 0 ] || grep -q ' diverged ' "$work/replay/replay.log"; then
  echo "the window's sitting replayed with status $status:" >&2
  grep ' diverged ' "$work/replay/replay.log" >&2
  exit 1
fi
echo "the window's sitting replayed: $(grep -c '^expect-screen' "$game/rec.txt") screens matched"
