#!/usr/bin/env bash
# The README's install route, word for word, in a fresh clone of the
# repository: `scripts/play.sh` (it builds, then starts the game: under Xvfb
# here, ended once its window is up), then `cmake --install build --prefix P`.
# Everything must be installed, the window game with it, and build/game must
# hold the program just built. Usage: readme_route_test.sh REPOSITORY
set -euo pipefail
repo=$(cd "$1" && pwd)
for tool in git xvfb-run xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (scripts/test.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d /tmp/tarven-route.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

git clone -q "$repo" "$work/clone"
mkdir -p "$work/home"
cd "$work/clone"

# scripts/play.sh ends in the game itself (it execs it): once its window is
# up, it is asked to end (SIGTERM: status 143).
status=0
HOME="$work/home" SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  scripts/play.sh >"$1/play.log" 2>&1 &
  game=$!
  for _ in $(seq 1800); do
    xdotool search --name "Tarven Rolf" >/dev/null 2>&1 && break
    kill -0 $game 2>/dev/null || break
    sleep 0.5
  done
  kill -TERM $game 2>/dev/null
  wait $game' _ "$work" || status=$?
[ "$status" -eq 143 ] || { tail -n 20 "$work/play.log"; fail "scripts/play.sh did not start the game (status $status)"; }
cmp -s build/tarven build/game/tarven || fail "build/game/tarven is not the program just built"

prefix=$work/prefix
cmake --install build --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install build --prefix P failed"; }
for f in bin/tarven bin/tarven-run; do
  [ -x "$prefix/$f" ] || fail "$f was not installed"
done
for f in share/tarven-rolf/TARVEN1.OVL share/tarven-rolf/TARVEN2.OVL share/tarven-rolf/TARVEN.DAT \
  share/man/man6/tarven.6.gz share/man/man6/tarven-run.6.gz \
  share/applications/org.tarvenrolf.TarvenRolf.desktop \
  share/metainfo/org.tarvenrolf.TarvenRolf.metainfo.xml \
  share/icons/hicolor/64x64/apps/org.tarvenrolf.TarvenRolf.png; do
  [ -s "$prefix/$f" ] || fail "$f was not installed"
done

# A plain build after a change leaves the new program in build/game too.
echo "// changed" >>src/app/main.cpp
cmake --build build -j2 --target tarven >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "rebuild"; }
cmp -s build/tarven build/game/tarven || fail "after a rebuild, build/game/tarven is the old program"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "the README's install route works"
