#!/bin/sh
# Makes golden sessions, or makes them again after a change meant to move
# their logs. Each source is played by the runner with --record: the
# recording (exact waits, every input, a screen check whenever the screen
# changed, the dumps) becomes NAME.script; its replay gives NAME.log and the
# CRC-32 of each dump in NAME.dumps. A source is a hand-written script or a
# sitting recorded in the window (tarven --record FILE).
#
# usage: tests/golden/make.sh GAME_DIR RUNNER [SOURCE...]
#   tests/golden/make.sh build/game build/tarven-run            (all of source/)
#   tests/golden/make.sh build/game build/tarven-run my-bug.txt (one more)
set -u
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 2 ] || { echo "usage: $0 GAME_DIR RUNNER [SOURCE...]" >&2; exit 2; }
game=$(cd "$1" && pwd) || exit 2
runner=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
[ $# -gt 0 ] || set -- "$here"/source/*.txt

. "$here/crc32.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/tarven-golden-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT INT TERM
fresh() {
  rm -rf "$work/run" && mkdir "$work/run" &&
    cp "$game"/TARVEN1.OVL "$game"/TARVEN2.OVL "$game"/TARVEN.DAT "$work/run"/
}
for source in "$@"; do
  source=$(cd "$(dirname "$source")" && pwd)/$(basename "$source")
  name=$(basename "$source" .txt)
  fresh || exit 2
  (cd "$work/run" && "$runner" --record "$work/$name.script" "$source" > /dev/null) || {
    echo "$name: the source does not run to its end with status 0" >&2
    exit 1
  }
  fresh || exit 2
  cp "$work/$name.script" "$work/run/" || exit 2
  (cd "$work/run" && "$runner" "$name.script" > "$work/$name.log") || {
    echo "$name: the recording does not replay with status 0" >&2
    exit 1
  }
  if grep -q ' diverged at line ' "$work/$name.log"; then
    echo "$name: the recording diverges from itself" >&2
    exit 1
  fi
  : > "$work/$name.dumps"
  for file in $(sed -n 's/^dump //p' "$work/$name.script"); do
    echo "$(crc32 "$work/run/$file") $file" >> "$work/$name.dumps"
  done
  cp "$work/$name.script" "$work/$name.log" "$work/$name.dumps" "$here"/ || exit 2
  echo "made $name: $(grep -c '^expect-screen' "$here/$name.script") screen checks," \
    "$(wc -l < "$here/$name.dumps") dumps"
done
