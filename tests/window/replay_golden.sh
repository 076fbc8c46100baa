#!/bin/sh
# Every golden session, recorded by the runner, replayed in the window at
# real speed under Xvfb (all at once, one window each, so each runs on
# while another has the focus: --keep-running): each must end by
# itself with status 0, no `diverged` line, and the folder it was started in
# (with a score file of the player's) as it was. About 140 s of real time,
# nearly all of it asleep.
#
# usage: tests/window/replay_golden.sh GAME_DIR TARVEN
set -u
here=$(cd "$(dirname "$0")/../golden" && pwd)
[ $# -eq 2 ] || { echo "usage: $0 GAME_DIR TARVEN" >&2; exit 2; }
game=$(cd "$1" && pwd) || exit 2
tarven=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/tarven-window-replay-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT INT TERM

cat >"$work/all.sh" <<'ALL'
#!/bin/sh
# Inside the X server: every replay at once, each status kept.
tarven=$1 work=$2
shift 2
for script in "$@"; do
  name=$(basename "$script" .script)
  (cd "$work/$name" && SDL_AUDIODRIVER=dummy TMPDIR="$work/tmp" timeout 300 "$tarven" --keep-running --replay "$script" \
    >/dev/null 2>"$work/$name.err"; echo $? >"$work/$name.status") &
done
wait
ALL
mkdir "$work/tmp"
for script in "$here"/*.script; do
  name=$(basename "$script" .script)
  mkdir "$work/$name"
  cp "$game"/TARVEN1.OVL "$game"/TARVEN2.OVL "$game"/TARVEN.DAT "$work/$name"/
  printf 'the player'"'"'s own table\n' >"$work/$name/TARVROL.SCR"
done
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/all.sh" "$tarven" "$work" "$here"/*.script

failed=0
for script in "$here"/*.script; do
  name=$(basename "$script" .script)
  problems=""
  status=$(cat "$work/$name.status" 2>/dev/null || echo none)
  [ "$status" = 0 ] || problems="$problems status $status;"
  grep -q diverged "$work/$name.err" && problems="$problems diverged;"
  [ "$(cat "$work/$name/TARVROL.SCR")" = "the player's own table" ] || problems="$problems score file changed;"
  [ "$(ls "$work/$name" | wc -l)" -eq 4 ] || problems="$problems files left: $(ls "$work/$name");"
  if [ -n "$problems" ]; then
    echo "FAIL $name:$problems" >&2
    sed -n 1,5p "$work/$name.err" >&2
    failed=$((failed + 1))
  else
    echo "ok   $name"
  fi
done
[ -z "$(ls "$work/tmp")" ] || { echo "left in the temporary folder: $(ls "$work/tmp")" >&2; failed=$((failed + 1)); }
[ $failed -eq 0 ]
