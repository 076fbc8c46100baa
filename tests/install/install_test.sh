#!/usr/bin/env bash
# The installed game: `cmake --install` into a temporary prefix, the files it
# puts there and their validators, then the installed programs started from
# an empty folder with a home of their own. Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
for tool in desktop-file-validate appstreamcli xvfb-run xwd xdotool python3 man; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (scripts/test.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d /tmp/tarven-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
id=org.tarvenrolf.TarvenRolf
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log"

# --- The files, each where a packager and a desktop look for it -------------
for f in bin/tarven bin/tarven-run; do
  [ -x "$prefix/$f" ] || fail "$f is not an installed program"
done
for f in TARVEN1.OVL TARVEN2.OVL TARVEN.DAT; do
  cmp -s "$build/game/$f" "$prefix/share/tarven-rolf/$f" || fail "share/tarven-rolf/$f differs"
done
desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log"; fail "appstreamcli validate: $metainfo"; }
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"
grep -qx "Exec=tarven" "$desktop" || fail "the desktop entry does not start tarven"
# Each icon is a PNG of its own size, with a clear margin and a solid middle.
python3 - "$prefix/share/icons/hicolor" "$id" <<'PY' || fail "icons"
import struct, sys, zlib
root, name = sys.argv[1], sys.argv[2]
for size in (16, 22, 24, 32, 48, 64, 128, 256):
    path = f"{root}/{size}x{size}/apps/{name}.png"
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    w, h, depth, kind = struct.unpack(">IIBB", data[16:26])
    assert (w, h, depth, kind) == (size, size, 8, 6), (path, w, h, depth, kind)
    pos, idat = 8, b""
    while pos < len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        if tag == b"IDAT": idat += data[pos + 8:pos + 8 + n]
        pos += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), 4 * size, [], bytearray(4 * size)
    for y in range(size):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            p = a + b - c
            pr = a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c
            line[i] = (line[i] + (0, a, b, (a + b) // 2, pr)[f]) & 255
        rows.append(line)
        prev = line
    alpha = lambda x, y: rows[y][4 * x + 3]
    assert alpha(0, 0) == 0, f"{path}: the corner is not clear"
    assert alpha(size // 2, size // 2) == 255, f"{path}: the middle is not solid"
PY
# One version everywhere: the programs, the metadata and the changelog.
version=$("$prefix/bin/tarven-run" --version | sed -n 's/^tarven-run //p')
[ -n "$version" ] || fail "tarven-run --version tells no version"
[ "$("$prefix/bin/tarven" --version)" = "tarven $version" ] || fail "tarven and tarven-run differ in version"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
zcat "$prefix/share/doc/tarven-rolf/changelog.gz" | head -n 1 | grep -qF "tarven-rolf ($version)" ||
  fail "the changelog's latest entry is not $version"
for page in tarven tarven-run; do
  file=$prefix/share/man/man6/$page.6.gz
  [ -f "$file" ] || { fail "man page $page(6) is missing"; continue; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man page $page(6): $warnings"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q "EXIT STATUS" ||
    fail "man page $page(6) has no exit statuses"
done

# --- The installed runner, from an empty folder, plays a whole game ----------
game_script() {
  local level='wait 3s\nkey space\nidle\nkey x\nidle\n'
  printf "clock 10:20:30\nidle\nkey n\n$level"
  for _ in 2 3 4 5 6; do printf "key c\n$level"; done
  printf 'key a\nkey b\nkey c\nidle\nkey x\nidle\nkey q\nidle\nkey x\nwait 1s\n'
}
game_script >"$work/game.txt"
expected_first_line=$'ABC, '
run_in() {  # FOLDER HOME [VAR=VALUE...]: the installed runner plays a game there
  local folder=$1 home=$2
  shift 2
  mkdir -p "$folder" "$home"
  (cd "$folder" && env -u XDG_DATA_HOME HOME="$home" "$@" "$prefix/bin/tarven-run" --in-place "$work/game.txt" \
    >"$work/run.log" 2>"$work/run.err") || return 1
  tail -n 1 "$work/run.log" | grep -q " exit 0$"
}
check_score_file() {  # FILE: the game's five lines, the new total first
  [ -f "$1" ] || { fail "no score file at $1"; return; }
  [ "$(wc -l <"$1")" -eq 5 ] || fail "$1 is not five lines"
  head -c 5 "$1" | grep -q "^$expected_first_line" || fail "$1 does not start with ABC"
}

empty=$work/empty home=$work/home
run_in "$empty" "$home" ||
  fail "the installed runner did not play a whole game from an empty folder: $(cat "$work/run.err")"
check_score_file "$home/.local/share/tarven-rolf/TARVROL.SCR"
[ "$(stat -c %a "$home/.local/share/tarven-rolf")" = 700 ] || fail "the player's data folder is not 0700"
[ -z "$(ls -A "$empty")" ] || fail "the empty folder got files: $(ls -A "$empty")"

# XDG_DATA_HOME, when set, is the player's data folder.
run_in "$work/empty2" "$work/home2" XDG_DATA_HOME="$work/xdg" ||
  fail "the installed runner did not play with XDG_DATA_HOME set"
check_score_file "$work/xdg/tarven-rolf/TARVROL.SCR"
[ ! -e "$work/home2/.local" ] || fail "the score file went to HOME despite XDG_DATA_HOME"

# A player's data folder that cannot be made: the game is played to its end,
# and the reason is told; the file in the way is left as it was.
printf keep >"$work/blocked"
run_in "$work/empty4" "$work/home6" XDG_DATA_HOME="$work/blocked" ||
  fail "the game did not end normally without a data folder"
grep -q "blocked.*not saved" "$work/run.err" || fail "no reason given: $(cat "$work/run.err")"
[ "$(cat "$work/blocked")" = keep ] || fail "the file in the way was changed"

# A folder holding the assets is the game folder, installed or not; their
# names count in any case, as the file probe finds them.
mkdir -p "$work/gamedir"
cp "$build/game/TARVEN1.OVL" "$build/game/TARVEN2.OVL" "$work/gamedir/"
cp "$build/game/TARVEN.DAT" "$work/gamedir/tarven.dat"
run_in "$work/gamedir" "$work/home3" || fail "the installed runner did not play in a game folder"
check_score_file "$work/gamedir/TARVROL.SCR"
[ ! -e "$work/home3/.local" ] || fail "a game folder's score file went to HOME"

# A missing installed asset is reported as a missing file is.
mv "$prefix/share/tarven-rolf/TARVEN2.OVL" "$work/moved.ovl"
run_in "$work/empty3" "$work/home4" && fail "the game ran without its play-screen picture"
grep -q "MISSING TARVEN2.OVL FILE" "$work/run.err" || fail "no missing-file message: $(cat "$work/run.err")"
mv "$work/moved.ovl" "$prefix/share/tarven-rolf/TARVEN2.OVL"

# The build tree's runner is not installed: an empty folder gets the missing-file screen.
(cd "$work/empty3" && HOME="$work/home4" "$build/tarven-run" "$work/game.txt" >/dev/null 2>"$work/run.err") &&
  fail "the build tree's runner played from an empty folder"
grep -q "MISSING TARVEN1.OVL FILE" "$work/run.err" || fail "the build tree's runner: $(cat "$work/run.err")"

# --- The installed window game, from an empty folder, shows the title --------
# The title's sky and fields against the missing-file screen's black: the
# share of the window's pixels that are blue sky and that are green. The
# window is taken by itself: an image of Xvfb's root shows this window's
# pixels packed three bytes apart, while the window's own image is right.
screen_of() {  # PROGRAM: starts it in an empty folder under Xvfb; 0 title, 1 other, 2 no picture
  rm -rf "$work/win" "$work/shot.xwd" && mkdir -p "$work/win"
  (cd "$work/win" && HOME="$work/home5" SDL_AUDIODRIVER=dummy timeout 20 xvfb-run -a \
    -s "-screen 0 1024x768x24" sh -c "\"$1\" & sleep 4; w=\$(xdotool search --name 'Tarven Rolf' | head -n 1);
      [ -z \"\$w\" ] || xwd -id \$w -silent >\"$work/shot.xwd\"; kill \$!") \
    >/dev/null 2>&1 || true
  [ -s "$work/shot.xwd" ] || return 2
  python3 - "$work/shot.xwd" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
size, width, height, order, bpp, stride, ncolours = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
step = stride // width if width else 0  # 4 bytes a pixel, or 3 (the header may say 24 for either)
if step not in (3, 4): sys.exit(2)
pixels = data[size + 12 * ncolours:]
sky = green = total = 0
for y in range(0, height, 4):
    for x in range(0, width, 4):
        v = pixels[y * stride + step * x:y * stride + step * x + step]
        b, g, r = (v[0], v[1], v[2]) if order == 0 else (v[step - 1], v[step - 2], v[step - 3])
        total += 1
        sky += b > 150 and b > r + 40
        green += g > 90 and g > r + 30 and g > b + 30
print(f"sky {sky / total:.2f}, green {green / total:.2f}")
sys.exit(0 if sky > 0.05 * total and green > 0.05 * total else 1)
PY
}
# Another test's X server starting at the same moment can take the display
# xvfb-run chose: a run without a picture is tried again.
screen_twice() {
  local status=0
  screen_of "$1" || status=$?
  [ "$status" -ne 2 ] || { status=0; screen_of "$1" || status=$?; }
  return "$status"
}
status=0
screen_twice "$prefix/bin/tarven" || status=$?
[ "$status" -eq 0 ] || fail "the installed window game did not show the title (status $status)"
status=0
screen_twice "$build/tarven" || status=$?
[ "$status" -eq 1 ] || fail "the build tree's window game from an empty folder: status $status, not the missing-file screen"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "the installed game: all checks passed"
