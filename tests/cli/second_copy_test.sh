#!/usr/bin/env bash
# Two copies of the game on one data directory: while the first runs, the
# second is refused with one line and touches nothing; once the first has
# died (SIGKILL, no chance to clean up) the next one starts.
#   second_copy_test.sh PURUMOCHI
set -uo pipefail
game=$1
work=$(mktemp -d)
first=
cleanup() {
  [ -n "$first" ] && kill -9 "$first" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
data=$work/data
: > "$work/empty.pm"

# The first copy drives from a pipe that stays open, so it keeps running;
# once it has printed its scene, it is up and waiting for more.
mkfifo "$work/commands"
"$game" drive --data-dir "$data" < "$work/commands" > "$work/first.log" 2>&1 &
first=$!
exec 3> "$work/commands"
printf 'boot\nframe\nprint scene\n' >&3
for _ in $(seq 300); do
  grep -q '^saisyo$' "$work/first.log" && break
  kill -0 "$first" 2>/dev/null || fail "the first copy ended: $(cat "$work/first.log")"
  sleep 0.1
done
grep -q '^saisyo$' "$work/first.log" || fail "the first copy never started: $(cat "$work/first.log")"
before=$(cd "$data" && ls -l --time-style=+%s.%N)

"$game" drive --data-dir "$data" "$work/empty.pm" > "$work/second.out" 2> "$work/second.err"
status=$?
[ "$status" = 1 ] || fail "the second copy exited $status, not 1"
[ -s "$work/second.out" ] && fail "the second copy wrote to stdout: $(cat "$work/second.out")"
[ "$(wc -l < "$work/second.err")" = 1 ] || fail "not one line: $(cat "$work/second.err")"
grep -qx "purumochi drive: another copy of purumochi is running on the data directory $data; end it first, or give this one --data-dir" "$work/second.err" ||
  fail "unexpected refusal: $(cat "$work/second.err")"
[ "$(cd "$data" && ls -l --time-style=+%s.%N)" = "$before" ] || fail "the second copy changed the data directory"

# The first still works, then dies without letting go of anything itself.
echo "expect scene saisyo" >&3
kill -9 "$first"
wait "$first" 2>/dev/null
first=
exec 3>&-
"$game" drive --data-dir "$data" "$work/empty.pm" > "$work/third.out" 2>&1 ||
  fail "the next copy after the first died: $(cat "$work/third.out")"
echo "ok"
