#!/usr/bin/env bash
# The installed game on its own: installed to a temporary prefix, the prefix
# moved elsewhere (a relocated install), and run with the source and build
# trees hidden under empty mounts (in a mount namespace of its own, where the
# system lets one be made); the desktop entry and metainfo validated.
#   install_test.sh BUILD_DIR SOURCE_DIR
#   install_test.sh --deb USR_DIR SOURCE_DIR BUILD_DIR   (a Debian package's /usr, unpacked)
set -euo pipefail
fail() {
  echo "FAIL $*" >&2
  exit 1
}
inside() { [[ "$1/" == "$2/"* ]]; }

if [ "${1:-}" != --installed ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  if [ "$1" = --deb ]; then
    # The package's service names /usr/games/purumochi, where dpkg puts it.
    cp -a "$2" "$work/moved"
    src=$(cd "$3" && pwd)
    build=$(mkdir -p "$4" && cd "$4" && pwd)
    bindir=games unit_exec=/usr/games/purumochi
  else
    build=$(cd "$1" && pwd)
    src=$(cd "$2" && pwd)
    cmake --install "$build" --prefix "$work/stage" >/dev/null
    mv "$work/stage" "$work/moved"
    bindir=bin unit_exec=$work/stage/bin/purumochi
  fi
  cp "$0" "$work/install_test.sh"
  ns=()
  if inside "$work" "$src" || inside "$work" "$build"; then
    fail "the temporary directory $work lies inside the source or build tree: set TMPDIR elsewhere"
  elif [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
    ns=(unshare -m)
  elif unshare -rm true 2>/dev/null; then
    ns=(unshare -rm)
  fi
  if [ ${#ns[@]} -eq 0 ]; then
    bash "$work/install_test.sh" --installed "$work" "" "" "$bindir" "$unit_exec"
  else
    # The deeper tree first, so that one inside the other is still there to cover.
    first=$src second=$build
    [ ${#build} -le ${#src} ] || { first=$build second=$src; }
    # shellcheck disable=SC2016
    "${ns[@]}" bash -c 'mount -t tmpfs hidden "$1" && mount -t tmpfs hidden "$2" && shift 2 && exec bash "$@"' \
      _ "$first" "$second" "$work/install_test.sh" --installed "$work" "$src" "$build" "$bindir" "$unit_exec"
  fi
  exit
fi

work=$2
src=$3
build=$4
bindir=$5
unit_exec=$6
prefix=$work/moved
if [ -n "$src" ]; then
  [ ! -e "$src/CMakeLists.txt" ] && [ ! -e "$build/CMakeCache.txt" ] || fail "the trees are not hidden"
fi
game=$prefix/$bindir/purumochi
cd "$work"
export HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
mkdir -p "$HOME"
export SDL_AUDIODRIVER=dummy

"$game" --version | grep -qE '^purumochi [0-9]+\.[0-9]+\.[0-9]+$' || fail "--version: $("$game" --version)"
"$game" check-scenes >scenes.txt || fail "check-scenes: $(tail -n3 scenes.txt)"
grep -qE '^[0-9]+ passed, 0 failed$' scenes.txt || fail "check-scenes: $(tail -n1 scenes.txt)"
"$game" demo >demo.txt || fail "demo: $(tail -n3 demo.txt)"
grep -q '^back in "saisyo"' demo.txt || fail "demo did not come back to the lobby: $(tail -n1 demo.txt)"
"$game" screenshot saisyo lobby.png --size 90x160 >/dev/null || fail "screenshot"
[ "$(head -c 4 lobby.png | tail -c 3)" = PNG ] || fail "screenshot wrote no PNG"
[ ! -e "$HOME/.local/share/purumochi" ] || fail "demo or screenshot wrote into the player's data directory"

# Without share/ beside it, the executable says where it looked; it never
# reaches back for the source tree it was built from.
mkdir -p lone/$bindir && cp "$game" lone/$bindir/
status=0
lone/$bindir/purumochi check-scenes >/dev/null 2>lone.txt || status=$?
[ "$status" = 1 ] && grep -q "no scenes/ in '$work/lone/share/purumochi'" lone.txt || fail "a lone executable: exit $status, $(cat lone.txt)"
lone/$bindir/purumochi check-scenes --resources "$prefix/share/purumochi" >/dev/null || fail "--resources does not override"

desktop-file-validate "$prefix"/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$prefix"/share/metainfo/*.metainfo.xml >appstream.txt || fail "$(cat appstream.txt)"
for size in 16 24 32 48 64 128 256 512; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/org.purumochi.purumochi.png
  [ -s "$icon" ] || fail "no ${size}px icon"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/org.purumochi.purumochi.svg" || fail "no scalable icon"
[ -s "$prefix/share/man/man6/purumochi.6.gz" ] || [ -s "$prefix/share/man/man6/purumochi.6" ] || fail "no man page"
grep -qx "ExecStart=$unit_exec notifications --deliver-due" "$prefix/lib/systemd/user/purumochi-reminders.service" ||
  fail "reminder service: $(grep ExecStart "$prefix/lib/systemd/user/purumochi-reminders.service")"
if [ -n "$src" ]; then
  echo "installed game runs from $prefix with $src and $build hidden"
else
  echo "installed game runs from $prefix (no mount namespace here: the trees stayed, the lone executable shows it needs none)"
fi
