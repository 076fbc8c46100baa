#!/bin/sh
# Plays every golden session of this folder with a runner and checks that it
# gives its expected log byte for byte, ends with status 0, and writes dumps
# with the expected CRC-32s.
#
# usage: tests/golden/check.sh GAME_DIR RUNNER [ARGUMENTS...]
#   tests/golden/check.sh build/game build/tarven-run
#   tests/golden/check.sh build/game node build-web/tarven-run.js
# Each session NAME has NAME.script (the runner's script, a recording),
# NAME.log (its expected log) and NAME.dumps ("CRC FILE" for each dump).
set -u
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 2 ] || { echo "usage: $0 GAME_DIR RUNNER [ARGUMENTS...]" >&2; exit 2; }
game=$(cd "$1" && pwd) || exit 2
shift
# The runner runs in a folder of its own: paths given to it are made absolute.
runner=""
for word in "$@"; do
  [ -e "$word" ] && word=$(cd "$(dirname "$word")" && pwd)/$(basename "$word")
  runner="$runner '$word'"
done

. "$here/crc32.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/tarven-golden-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT INT TERM
failed=0
count=0
for script in "$here"/*.script; do
  name=$(basename "$script" .script)
  count=$((count + 1))
  dir="$work/$name"
  mkdir "$dir" && cp "$game"/TARVEN1.OVL "$game"/TARVEN2.OVL "$game"/TARVEN.DAT "$dir"/ || exit 2
  (cd "$dir" && eval "$runner" '"$script"' > "$work/$name.log" 2> "$work/$name.err")
  status=$?
  problems=""
  [ $status -eq 0 ] || problems="$problems status $status;"
  if ! cmp -s "$here/$name.log" "$work/$name.log"; then
    problems="$problems log differs;"
    diff "$here/$name.log" "$work/$name.log" | head -n 10 >&2
  fi
  while read -r crc file; do
    [ -n "$file" ] || continue
    got=$(crc32 "$dir/$file")
    [ "$got" = "$crc" ] || problems="$problems $file CRC $got, expected $crc;"
  done < "$here/$name.dumps"
  if [ -n "$problems" ]; then
    echo "FAIL $name:$problems" >&2
    sed -n 1,5p "$work/$name.err" >&2
    failed=$((failed + 1))
  else
    echo "ok   $name"
  fi
done
[ $count -gt 0 ] || { echo "no golden sessions in $here" >&2; exit 1; }
[ $failed -eq 0 ] || { echo "$failed of $count golden sessions failed" >&2; exit 1; }
