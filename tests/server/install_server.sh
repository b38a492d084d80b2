#!/usr/bin/env bash
# `cmake --install` of the server component: the program runs from the
# prefix with its replay verifier beside it (neither linking a display or
# sound library), the man page renders without warnings, and the systemd
# unit starts the installed program with its sandbox.
#   install_server.sh BUILD_DIR
set -euo pipefail
fail() {
  echo "FAIL $*" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$1" --prefix "$work/usr" --component server >/dev/null
prefix=$work/usr
"$prefix/bin/purumochi-server" --version | grep -q '^purumochi-server [0-9]' || fail "--version"
if "$prefix/bin/purumochi-server" --bogus 2>"$work/err"; then fail "--bogus accepted"; fi
grep -q -- '--bogus' "$work/err" || fail "--bogus not named: $(cat "$work/err")"

# The verifier sits beside the server, and neither needs a display or sound.
"$prefix/bin/purumochi-verify" --version | grep -q '^purumochi-verify [0-9]' || fail "no purumochi-verify beside the server"
verdict=$(printf 'purumochi-replay 1\n' | "$prefix/bin/purumochi-verify" || true)
grep -q '^refused not a replay: ' <<<"$verdict" || fail "purumochi-verify on a damaged replay said: $verdict"
for program in purumochi-server purumochi-verify; do
  bin=$prefix/bin/$program
  calls=$(nm -D --undefined-only "$bin" | awk '{print $NF}' | grep -E '^(SDL_|TTF_|snd_|gl[A-Z]|egl[A-Z]|X[A-Z][a-z]|xcb_|wl_|pa_)' || true)
  [ -z "$calls" ] || fail "$program calls a display or sound library: $(head -3 <<<"$calls" | tr '\n' ' ')"
  # A sanitizer build links every library on its link line, used or not
  # (no --as-needed): there only what is called counts.
  needed=$(readelf -d "$bin" | grep NEEDED || true)
  grep -q 'libasan' <<<"$needed" && continue
  display='\[lib(SDL2|GL|GLX|OpenGL|EGL|X11|xcb|wayland-client|asound|pulse)[.-]'
  if grep -Eq "$display" <<<"$needed"; then
    fail "$program needs a display or sound library: $(grep -E "$display" <<<"$needed" | tr -s ' ')"
  fi
done

for page in purumochi-server purumochi-verify; do
  man=$prefix/share/man/man8/$page.8.gz
  [ -f "$man" ] || fail "no man page for $page"
  if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -l "$man" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "$page's man page: $warnings"
  fi
done
[ -f "$prefix/share/doc/purumochi-server/server.conf.example" ] || fail "no config example"

unit=$prefix/lib/systemd/system/purumochi-server.service
[ -f "$unit" ] || fail "no systemd unit"
grep -qx "ExecStart=$prefix/bin/purumochi-server --config /etc/purumochi/server.conf" "$unit" || fail "ExecStart"
for line in DynamicUser=yes NoNewPrivileges=yes ProtectSystem=strict PrivateTmp=yes ProtectHome=yes CapabilityBoundingSet=; do
  grep -qx "$line" "$unit" || fail "the unit lacks $line"
done
if command -v systemd-analyze >/dev/null; then
  # The man page is not installed system-wide here; anything else is a fault of the unit.
  problems=$(systemd-analyze verify "$unit" 2>&1 | grep -v "Command 'man " || true)
  [ -z "$problems" ] || fail "systemd-analyze verify: $problems"
fi
echo "ok"
