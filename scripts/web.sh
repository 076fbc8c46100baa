#!/usr/bin/env bash
# Builds Tarven Rolf for the browser into build-web/site (and the runner for
# Node, build-web/tarven-run.js) and serves the page on
# http://127.0.0.1:8080/ (PORT=... for another port).
#   scripts/web.sh               build and serve
#   scripts/web.sh --build-only  build only
# Emscripten is Debian's package, installed when missing. The asset files are
# drawn by the native art generator (in build/, or TARVEN_NATIVE_BUILD).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-packages.sh build-essential cmake pkg-config libsdl2-dev libpng-dev \
  console-data emscripten nodejs python3

native=${TARVEN_NATIVE_BUILD:-build}
cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$native" -j2 --target assets

# Debian's emscripten keeps its system libraries in its own frozen cache, so
# EM_CACHE stays unset; optimised links need Debian's acorn for Node.
export NODE_PATH=/usr/share/nodejs
# The glyph compiler runs under Node at build time; emcmake's default Node
# flags are refused by the Node of Debian 12.
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DTARVEN_SDL=OFF -DTARVEN_TESTS=OFF \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" >/dev/null
cmake --build build-web -j2 --target tarven tarven-run

site=build-web/site
rm -rf "$site"
mkdir -p "$site"
cp web/index.html web/style.css web/tarven-page.js web/tarven-speaker.js web/manifest.webmanifest \
  build-web/tarven.js build-web/tarven.wasm \
  "$native/game/TARVEN1.OVL" "$native/game/TARVEN2.OVL" "$native/game/TARVEN.DAT" \
  "$native/art-preview/icon-192.png" "$native/art-preview/icon-512.png" "$site/"
# The service worker's cache is named after the files it keeps: a build that
# changes any of them replaces the cache of the one before.
version=$(cd "$site" && cat -- * | sha256sum | cut -c1-16)
sed "s/^const VERSION = .*/const VERSION = '$version';/" web/sw.js >"$site/sw.js"
echo "The page is in $site."

[ "${1:-}" = --build-only ] && exit 0
port=${PORT:-8080}
echo "Open http://127.0.0.1:$port/ (Ctrl+C stops the server)"
cd "$site"
exec python3 -m http.server --bind 127.0.0.1 "$port"
