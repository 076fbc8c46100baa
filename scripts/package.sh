#!/usr/bin/env bash
# Builds the Debian package build/tarven-rolf_<version>_<arch>.deb: a release
# build for /usr (programs in /usr/games, data in /usr/share) with Debian's
# build flags in build-deb, packed by CPack (dependencies from dpkg-shlibdeps)
# and checked with lintian, which must find no error.
#
#   scripts/package.sh         build and check the package
#   scripts/package.sh --try   then also install it with apt, play a game with
#                              the installed runner, and remove it again
set -euo pipefail
cd "$(dirname "$0")/.."
try=0
case "${1:-}" in
  "") ;;
  --try) try=1 ;;
  *) echo "usage: scripts/package.sh [--try]" >&2; exit 2 ;;
esac
scripts/setup-packages.sh build-essential cmake pkg-config libsdl2-dev libpng-dev console-data \
  dpkg-dev lintian

# Debian's flags alone (build type None, as Debian builds CMake projects):
# hardening, fortified functions and the usual optimisation; CPack strips.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS" CFLAGS="$CFLAGS $CPPFLAGS"
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_INSTALL_BINDIR=games -DTARVEN_TESTS=OFF -DTARVEN_WERROR=OFF >/dev/null
cmake --build build-deb -j2
rm -f build-deb/tarven-rolf_*.deb
(cd build-deb && cpack -G DEB >/dev/null)
mkdir -p build
deb=$(ls build-deb/tarven-rolf_*.deb)
mv "$deb" build/
deb=build/$(basename "$deb")
echo "built $deb"
dpkg-deb --field "$deb"
lintian --fail-on error --allow-root "$deb"
echo "lintian: no errors"

[ "$try" -eq 1 ] || exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get install -y -q "./$deb"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A whole game from an empty folder: the score file lands in the player's data folder.
level='wait 3s\nkey space\nidle\nkey x\nidle\n'
{
  printf "clock 10:20:30\nidle\nkey n\n$level"
  for _ in 2 3 4 5 6; do printf "key c\n$level"; done
  printf 'key a\nkey b\nkey c\nidle\nkey x\nidle\nkey q\nidle\nkey x\nwait 1s\n'
} >"$work/game.txt"
# The installed runner in place: the game keeps its table in the player's folder.
mkdir "$work/empty"
(cd "$work/empty" && env -u XDG_DATA_HOME HOME="$work" /usr/games/tarven-run --in-place "$work/game.txt" | tail -n 1)
head -n 1 "$work/.local/share/tarven-rolf/TARVROL.SCR"
files=$(dpkg -L tarven-rolf | grep -v '^/\.$')
$sudo apt-get remove -y -q tarven-rolf
# Every file of the package, and the package's own folders, are gone.
left=$(for f in $files; do [ -f "$f" ] && echo "$f"; done
  for d in /usr/share/tarven-rolf /usr/share/doc/tarven-rolf; do [ -e "$d" ] && echo "$d"; done
  true)
if [ -n "$left" ]; then
  echo "left behind after removal: $left" >&2
  exit 1
fi
echo "installed, played and removed cleanly"
