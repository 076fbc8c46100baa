#!/usr/bin/env bash
# Builds Tarven Rolf for 64-bit Windows on Debian 12, and packs the zip a
# Windows player unpacks and plays:
#   build-win/tarven-rolf-<version>-win64.zip
# tarven.exe (the window), tarven-run.exe (the runner), SDL2.dll, the three
# asset files, README.txt for the player and the licence texts.
#
# MinGW-w64 cross-compiles; SDL2 is built once from Debian's own source
# package (fetched with a private apt configuration: nothing of the
# system's apt changes) and kept in build-win/sdl2. The asset files and the
# icon are drawn by this machine's build (build/), as for every build.
#
# usage: scripts/windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/setup-packages.sh build-essential cmake pkg-config libsdl2-dev libpng-dev libgtest-dev \
  libbenchmark-dev console-data ca-certificates \
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64

out=$root/build-win
mkdir -p "$out"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# --- This machine's build: the glyph compiler, the asset files, the icon -----
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target tarven-fontgen assets install-files

# --- SDL2 for Windows, from Debian's source package, once --------------------
sdl=$out/sdl2
if [ ! -f "$sdl/built" ]; then
  apt_dir=$out/apt
  rm -rf "$apt_dir" "$out"/SDL2-* "$out/sdl2-build" "$sdl"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
    "http://deb.debian.org/debian bookworm main" > "$apt_dir/sources.list"
  apt=(apt-get -q -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o Dir::Etc::SourceParts=/dev/null -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache")
  # apt's download user cannot write into a folder of ours.
  [ "$(id -u)" -eq 0 ] && apt+=(-o APT::Sandbox::User=root)
  "${apt[@]}" update >/dev/null
  (cd "$apt_dir" && "${apt[@]}" source --download-only libsdl2 >/dev/null)
  tar -xzf "$apt_dir"/libsdl2_*.orig.tar.gz -C "$out"
  # Only what the game uses: video (the window's own pixels, no renderer
  # of the graphics card), audio, events, threads, timers. The rest would
  # double the build's time.
  cmake -S "$(echo "$out"/SDL2-*)" -B "$out/sdl2-build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_INSTALL_PREFIX="$sdl" "${launcher[@]}" \
    -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF -DSDL_XINPUT=OFF \
    -DSDL_VULKAN=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_RENDER_D3D=OFF \
    >/dev/null
  cmake --build "$out/sdl2-build" -j2 >/dev/null
  cmake --install "$out/sdl2-build" >/dev/null
  cp "$out"/SDL2-*/LICENSE.txt "$sdl/LICENSE.txt"
  touch "$sdl/built"
fi

# --- The game, cross-built --------------------------------------------------
# -O2: GCC 12 warns falsely (-Wrestrict) inside std::string at -O3.
cmake -S . -B "$out/game" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DTARVEN_WERROR=ON \
  -DTARVEN_TESTS=OFF -DTARVEN_FONTGEN="$root/build/tarven-fontgen" \
  -DTARVEN_ICON="$root/build/icons/tarven.ico" -DSDL2_DIR="$sdl/lib/cmake/SDL2" \
  "${launcher[@]}" >/dev/null
cmake --build "$out/game" -j2 --target tarven tarven-run os_tests

# --- The zip -----------------------------------------------------------------
version=$(sed -n 's/^project(TarvenRolf VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=tarven-rolf-$version-win64
stage=$out/$name
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage"
for exe in tarven tarven-run; do
  x86_64-w64-mingw32-strip -o "$stage/$exe.exe" "$out/game/$exe.exe"
done
cp "$sdl/bin/SDL2.dll" build/game/TARVEN1.OVL build/game/TARVEN2.OVL build/game/TARVEN.DAT \
  "$stage/"
# Text files with Windows' line ends, for Notepad of old.
crlf() { sed 's/$/\r/' "$1" > "$2"; }
sed "s/@VERSION@/$version/" data/windows/README.txt | sed 's/$/\r/' > "$stage/README.txt"
crlf LICENSE "$stage/LICENSE.txt"
crlf "$sdl/LICENSE.txt" "$stage/SDL2-LICENSE.txt"
(cd "$out" && cmake -E tar cf "$name.zip" --format=zip "$name")
rm -rf "$stage"
echo "built build-win/$name.zip"
