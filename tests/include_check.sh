#!/usr/bin/env bash
# Fails when a source file under src/ includes a header it does not use:
# one of our own headers, or a header of the C++ standard library. Runs
# clang-include-cleaner (Debian's clang-tools-16) on every file of src/ in
# the build's compile database, one at a time (it takes one file per run).
#
#   tests/include_check.sh TOOL BUILD_DIR SOURCE_DIR
#
# Some includes are left out of the verdict, because this version of the
# tool cannot judge them: system and library headers that only gather others
# (<sodium.h>, <btBulletDynamicsCommon.h>, <poll.h> for <sys/poll.h>), which
# it has no map for; <cerrno>, since errno and its codes are macros it does
# not trace to that header; and a standard header whose only uses are names
# that two headers declare (std::move in <utility> and <algorithm>, std::abs
# in <cmath> and <cstdlib>, std::remove in <algorithm> and <cstdio>), which it
# attributes to neither. An include that stays on purpose carries
# `// IWYU pragma: keep`.
set -euo pipefail
tool=$1 build=$2 src=$3
jobs=${PURUMOCHI_JOBS:-$(nproc)}
if [ -z "$tool" ] || ! command -v "$tool" >/dev/null; then
  echo "include_check: no clang-include-cleaner (Debian's clang-tools-16; scripts/install-deps installs it)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The precompiled header (the command files' CLI11) is gcc's; the tool reads
# the header itself instead.
sed -e 's| -include [^ ]*cmake_pch\.hxx||g' -e 's| -Winvalid-pch||g' "$build/compile_commands.json" \
  >"$work/compile_commands.json"

grep -o '"file": "[^"]*"' "$work/compile_commands.json" | sed 's/"file": "\(.*\)"/\1/' |
  grep "^$src/src/" | sort -u >"$work/files"
[ -s "$work/files" ] || { echo "include_check: no files of $src/src in $build/compile_commands.json"; exit 1; }

export tool work src
check_one() {
  local f=$1 out
  if ! out=$("$tool" -p "$work" --print=changes --insert=false "$f" 2>&1); then
    printf '%s: the include cleaner failed:\n%s\n' "$f" "$out"
    return
  fi
  printf '%s\n' "$out" | sed -n 's/^- \(.*\) @Line:\([0-9]*\)$/\1 \2/p' | while read -r header line; do
    case $header in
      '<cerrno>') continue ;;
      '"'*) ;;
      '<'*.h'>' | '<'*/*'>') continue ;;
    esac
    local shared=''
    case $header in
      '<utility>') shared='std::(move|swap|forward)\b' ;;
      '<algorithm>') shared='std::(move|remove)\b' ;;
      '<cmath>' | '<cstdlib>') shared='std::abs\b' ;;
    esac
    if [ -n "$shared" ] && grep -Eq "$shared" "$f"; then continue; fi
    printf '%s:%s: %s is included but not used\n' "${f#"$src"/}" "$line" "$header"
  done
}
export -f check_one
xargs -P "$jobs" -I{} bash -c 'check_one "$1"' _ {} <"$work/files" >"$work/report"

count=$(wc -l <"$work/files")
if [ -s "$work/report" ]; then
  sort "$work/report"
  echo "include_check: $(grep -c . "$work/report") unused includes in $count files"
  exit 1
fi
echo "include_check: no unused includes in $count files"
