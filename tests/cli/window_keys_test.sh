#!/usr/bin/env bash
# The window's own keys on a real X window (Xvfb): Escape opens the pause
# menu and Escape again resumes, F11 turns fullscreen on and keeps it in the
# store, Ctrl+Q ends the game with exit 0 as closing the window does. A second
# copy started without a terminal says why it stops in a message box.
#   window_keys_test.sh PURUMOCHI   (exit 77, skipped, without xvfb-run or xdotool)
set -uo pipefail
game=$1
if [ "${2:-}" != --inside ]; then
  command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "no xvfb-run or xdotool"; exit 77; }
  exec timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24' bash "$0" "$game" --inside
fi
fail() {
  echo "FAIL $*" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
"$game" --data-dir "$work/data" --verbose 2>"$work/log.txt" &
pid=$!
win=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" | head -n1)
[ -n "$win" ] || fail "no window appeared: $(tail -n3 "$work/log.txt")"
sleep 1
for key in Escape Escape F11; do
  xdotool key --window "$win" "$key"
  sleep 0.5
done

# A second copy as the menu starts it: no terminal on standard error.
"$game" --data-dir "$work/data" </dev/null >/dev/null 2>"$work/second.err" &
second=$!
# SDL's own box on X (X's core fonts; zenity where it is installed) names
# no process, so it is found by its title.
box=
for _ in $(seq 100); do
  box=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "purumochi": .*/\1/p' | head -n1)
  [ -n "$box" ] && break
  kill -0 "$second" 2>/dev/null || break
  sleep 0.1
done
[ -n "$box" ] || { kill "$second" 2>/dev/null; fail "the second copy showed no box: $(cat "$work/second.err")"; }
xdotool key --window "$box" Return
status=0
wait "$second" || status=$?
[ "$status" = 1 ] || fail "the second copy exited $status"
grep -q "another copy of purumochi is running on the data directory $work/data" "$work/second.err" ||
  fail "the second copy said: $(cat "$work/second.err")"

xdotool key --window "$win" ctrl+q
status=0
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "Ctrl+Q did not end the game"; }
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "exit $status after Ctrl+Q: $(tail -n3 "$work/log.txt")"
# Echoed lines: "HH:MM:SS.mmm [info] window: ...".
events=$(grep -E '^[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3} \[info\] window: (paused|resumed|fullscreen)' "$work/log.txt" |
  sed 's/^.* \[info\] window: //')
want=$'paused under the pause menu\nresumed from the pause menu\nfullscreen on'
[ "$events" = "$want" ] || fail "window events: $events"
stored=$(printf 'print store fullscreen\n' | "$game" drive --data-dir "$work/data")
[ "$stored" = 1 ] || fail "fullscreen stored as '$stored'"
echo "Escape pauses and resumes, F11 goes fullscreen and is kept, a second copy shows a box, Ctrl+Q quits"
