#!/usr/bin/env bash
# `drive` whose progress cannot be saved says so and exits 1, as the window
# does: its data directory is a small disk of its own (a tmpfs in a mount
# namespace) that fills up once the game has opened its store.
#   unsaved_progress_test.sh PURUMOCHI
set -uo pipefail
game=$1
if [ "${2:-}" != --inside ]; then
  if ! unshare -rm true 2>/dev/null; then
    echo "no mount namespace here: skipped"
    exit 0
  fi
  exec unshare -rm bash "$0" "$game" --inside
fi
work=$(mktemp -d)
trap 'umount "$work/data" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
data=$work/data
mkdir "$data"
mount -t tmpfs -o size=2m none "$data" || { echo "no tmpfs here: skipped"; exit 0; }

mkfifo "$work/commands"
"$game" drive --data-dir "$data" < "$work/commands" > "$work/out" 2> "$work/err" &
drive=$!
exec 3> "$work/commands"
for _ in $(seq 300); do
  [ -s "$data/store.sqlite3" ] && break
  sleep 0.1
done
[ -s "$data/store.sqlite3" ] || fail "the store was never made"
dd if=/dev/zero of="$data/fill" bs=4k >/dev/null 2>&1
printf 'boot\nframe\nframe\n' >&3
exec 3>&-
wait "$drive"
status=$?
[ "$status" = 1 ] || fail "drive exited $status, not 1: $(cat "$work/err")"
grep -q "^purumochi: the progress could not be saved ($data/store.sqlite3); see the log$" "$work/err" ||
  fail "no word of it: $(cat "$work/err")"
echo ok
