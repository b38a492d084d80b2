#!/usr/bin/env bash
# The command line, one row per case: every command with -h, --help,
# --version, a stray option, a missing value and --opt=value, and the usage
# mistakes a new user makes. Each row names the exit status, the stream that
# must carry the first line (the other stays empty for usage errors and
# help), and a pattern for that first line.
#   command_line_test.sh PURUMOCHI SOURCE_DIR
set -uo pipefail
game=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
mkdir -p "$HOME" empty no-lobby/scenes
printf '# a settings file\nad_fill_rate = banana\n' > bad.conf
: > empty.pm

version='^purumochi [0-9]+\.[0-9]+\.[0-9]+$'
# exit | stream | first line (extended regex) | arguments (split at blanks)
rows=(
  "0|out|^A crane game: five prize machines|-h"
  "0|out|^A crane game: five prize machines|--help"
  "0|out|$version|--version"
  "2|err|^purumochi: unknown option --bogus\$|--bogus"
  "2|err|^purumochi: --data-dir: 1 required DIR missing\$|--data-dir"
  "2|err|^purumochi: --frames: expects a whole number from 1 to [0-9]+, got '0'\$|--frames=0"
  "2|err|^purumochi: unknown command 'foo'\$|foo"
  "2|err|^purumochi: unknown option -x\$|-x"
  "2|err|^purumochi demo: --frames belongs to playing in a window, not to demo\$|--frames=3 demo"
  "0|out|^A crane game: five prize machines|help"
  "0|out|^the short headless session|help demo"
  "2|err|^purumochi help: unknown command 'foo'\$|help foo"
  "2|err|^purumochi help: unexpected argument 'more'\$|help demo more"

  "0|out|^the short headless session|demo -h"
  "0|out|^the short headless session|demo --help"
  "0|out|$version|demo --version"
  "2|err|^purumochi demo: unknown option --frames\$|demo --frames 3"
  "2|err|^purumochi demo: --data-dir: 1 required DIR missing\$|demo --data-dir"
  "1|err|^purumochi demo: /nonexistent/x.conf: config file not found\$|demo --config=/nonexistent/x.conf"
  "1|err|^purumochi demo: bad.conf:2: ad_fill_rate = 'banana' is not a number from 0 to 1\$|demo --config bad.conf"
  "2|err|^purumochi demo: unexpected argument 'extra'\$|demo extra"
  "1|err|^purumochi: no scene 'saisyo'|demo --resources=no-lobby"
  "1|err|^purumochi demo: --data-dir $work/no/deep/dir: there is no directory $work/no/deep to make it in\$|demo --data-dir $work/no/deep/dir"
  "1|err|^purumochi demo: --data-dir bad.conf is not a directory\$|demo --data-dir bad.conf"

  "0|out|^run scenario scripts|drive -h"
  "0|out|^run scenario scripts|drive --help"
  "0|out|$version|drive --version"
  "2|err|^purumochi drive: unknown option --size\$|drive --size 9x9"
  "2|err|^purumochi drive: --config: 1 required FILE missing\$|drive --config"
  "0|none||drive --data-dir=$work/drive empty.pm"

  "0|out|^draw SCENE offscreen|screenshot -h"
  "0|out|^draw SCENE offscreen|screenshot --help"
  "0|out|$version|screenshot --version"
  "2|err|^purumochi screenshot: unknown option --frames\$|screenshot saisyo a.png --frames 3"
  "2|err|^purumochi screenshot: --size: 1 required WxH missing\$|screenshot saisyo a.png --size"
  "2|err|^purumochi screenshot: --size: expects WxH, such as 720x1280, got '9'\$|screenshot saisyo a.png --size=9"
  "2|err|^purumochi screenshot: FILE is required\$|screenshot saisyo"
  "0|out|^wrote shot.png \(90x160, scene saisyo\)\$|screenshot saisyo shot.png --size=90x160"
  "0|out|^wrote en.png \(90x160, scene saisyo\)\$|screenshot saisyo en.png --size=90x160 --lang en"
  "1|err|^purumochi screenshot: no texts in the language 'xx' \(.*/po/xx.po\)\$|screenshot saisyo xx.png --lang xx"
  "1|err|^purumochi screenshot: cannot write $work/no/x.png: there is no directory $work/no\$|screenshot saisyo $work/no/x.png"

  "0|out|^build every authored scene|check-scenes -h"
  "0|out|^build every authored scene|check-scenes --help"
  "0|out|$version|check-scenes --version"
  "2|err|^purumochi check-scenes: unknown option --frames\$|check-scenes --frames 3 --stage 1 --port 5"
  "2|err|^purumochi check-scenes: --resources: 1 required DIR missing\$|check-scenes --resources"
  "1|err|^purumochi check-scenes: no scenes/ in '/nonexist'|check-scenes --resources=/nonexist"

  "0|out|^re-simulate the visits in a replay FILE|replay -h"
  "2|err|^purumochi replay: FILE is required\$|replay"
  "1|err|^purumochi replay: cannot read /nonexistent/x.replay: No such file or directory\$|replay /nonexistent/x.replay"
  "1|err|^purumochi replay: empty.pm is not a replay this build can read: the file is empty\$|replay empty.pm"
  "1|err|^purumochi replay: bad.conf is not a replay this build can read: line 1: not a purumochi replay\$|replay bad.conf"
  "2|err|^purumochi replay: --play: expects a whole number from 1 to 100000, got '0'\$|replay bad.conf --picture x.webp --play 0"
  "0|out|^play K real plays|autoplay -h"
  "0|out|^play K real plays|autoplay --help"
  "0|out|$version|autoplay --version"
  "2|err|^purumochi autoplay: unknown option --data-dir\$|autoplay --stage 1 --plays 1 --data-dir x"
  "2|err|^purumochi autoplay: --stage: 1 required N missing\$|autoplay --plays 1 --stage"
  "2|err|^purumochi autoplay: --stage is required\$|autoplay --plays 1"
  "2|err|^purumochi autoplay: --stage: expects a whole number from 1 to 5, got '9'\$|autoplay --stage=9 --plays=1"
  "2|err|^purumochi autoplay: --rig: expects natural, fair or rigged, got 'odd'\$|autoplay --stage 1 --plays 1 --rig=odd"

  "0|out|^serve the date endpoint|date-server -h"
  "0|out|^serve the date endpoint|date-server --help"
  "0|out|$version|date-server --version"
  "2|err|^purumochi date-server: unknown option --data-dir\$|date-server --data-dir x"
  "2|err|^purumochi date-server: --port: 1 required N missing\$|date-server --port"
  "2|err|^purumochi date-server: --port: expects a whole number from 1 to 65535, got '70000'\$|date-server --port=70000"

  "2|err|^purumochi expand-scene: --resources: 1 required DIR missing\$|expand-scene saisyo --resources"
  "2|err|^purumochi expand-scene: SCENE is required\$|expand-scene"
  "0|out|^scene saisyo\$|expand-scene --resources=$src saisyo"

  "2|err|^purumochi odds: --plays: 1 required N missing\$|odds --plays"
  "2|err|^purumochi odds: --plays: expects a whole number from 1 to 100000, got '0'\$|odds --plays=0"
  "0|out|^. machine . plays . a prize won|odds --plays=1 --seed=3"

  "2|err|^purumochi sounds: --render is required\$|sounds"
  "2|err|^purumochi sounds: --master: expects a volume from 0 to 1, got '2'\$|sounds --render $work/sounds --master 2"
  "0|out|^claw_hum peak=-?[0-9.]+ true_peak=-?[0-9.]+ fullscale=0 lufs=-[0-9.]+ momentary=-[0-9.]+\$|sounds --render $work/sounds --resources=$src"

  "0|out|^list the reminders|notifications -h"
  "0|out|^list the reminders|notifications --help"
  "0|out|$version|notifications --version"
  "2|err|^purumochi notifications: unknown option --resources\$|notifications --resources x"
  "2|err|^purumochi notifications: --data-dir: 1 required DIR missing\$|notifications --data-dir"
  "0|out|^schedule: $work/empty/notifications.json\$|notifications --data-dir=$work/empty"
  "0|none||notifications --deliver-due --data-dir=$work/empty"
)

# Every command the help lists, so a new one is held to the same rules.
commands=$("$game" --help | sed -n '/^Commands:/,/^$/p' | awk 'NR > 1 && /^  [a-z]/ { print $1 }')
[ -n "$commands" ] || { echo "FAIL no commands in purumochi --help"; exit 1; }
for c in $commands; do
  rows+=(
    "0|out|.|$c -h"
    "0|out|.|$c --help"
    "0|out|$version|$c --version"
    "2|err|^purumochi $c: unknown option --no-such-option\$|$c --no-such-option"
  )
done

failures=0
for row in "${rows[@]}"; do
  IFS='|' read -r want_status stream pattern args <<<"$row"
  read -r -a argv <<<"$args"
  status=0
  SDL_AUDIODRIVER=dummy timeout 120 "$game" "${argv[@]}" >out.txt 2>err.txt </dev/null || status=$?
  problem=""
  [ "$status" = "$want_status" ] || problem="exit $status, want $want_status"
  case $stream in
    out) first=$(head -n1 out.txt) ;;
    err) first=$(head -n1 err.txt) ;;
    none) first="" ;;
  esac
  if [ -z "$problem" ] && [ -n "$pattern" ] && ! grep -qE -- "$pattern" <<<"$first"; then
    problem="first line on std$stream: '$first'"
  fi
  command=""
  [[ "${argv[0]}" == -* ]] || command=" ${argv[0]}"
  if [ -z "$problem" ] && [[ " $args " == *" -h "* || " $args " == *" --help "* ]] &&
    ! grep -qE "^Usage: purumochi$command( |\$)" out.txt; then
    problem="help without its own usage line: $(grep '^Usage' out.txt)"
  fi
  # Help, version and quiet successes say nothing on stderr; usage errors nothing on stdout.
  if [ -z "$problem" ] && [ "$want_status" = 0 ] && [ -s err.txt ]; then
    problem="unexpected stderr: $(head -n1 err.txt)"
  fi
  if [ -z "$problem" ] && { [ "$want_status" = 2 ] || [ "$stream" = none ]; } && [ -s out.txt ]; then
    problem="unexpected stdout: $(head -n1 out.txt)"
  fi
  if [ -z "$problem" ] && [ "$want_status" = 2 ]; then
    command=$(sed -E 's/^(purumochi( [a-z-]+)?): .*/\1/' <<<"$first")
    second=$(sed -n 2p err.txt)
    [ "$second" = "see '$command --help'" ] || problem="second line '$second', want \"see '$command --help'\""
    [ "$(wc -l <err.txt)" -eq 2 ] || problem="usage error is $(wc -l <err.txt) lines, want 2"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL purumochi $args: $problem"
    failures=$((failures + 1))
  fi
done

# Listing reminders only reads: a damaged schedule stays where it is.
mkdir -p damaged && printf '{oops' > damaged/notifications.json
"$game" notifications --data-dir damaged >/dev/null 2>&1
if [ "$(cat damaged/notifications.json)" != '{oops' ] || ls damaged | grep -q damaged; then
  echo "FAIL notifications moved or changed a damaged schedule"
  failures=$((failures + 1))
fi
# A windowed start without a sound card says nothing on stderr (ALSA's own
# complaints included) unless --verbose asks for the log.
if [ ! -e /proc/asound/card0 ]; then
  SDL_AUDIODRIVER=alsa "$game" --offscreen --frames 2 --data-dir "$work/play" >/dev/null 2>err.txt
  if [ -s err.txt ]; then
    echo "FAIL a start without a sound card printed: $(head -n1 err.txt)"
    failures=$((failures + 1))
  fi
  SDL_AUDIODRIVER=alsa "$game" --offscreen --frames 2 --data-dir "$work/play" --verbose >/dev/null 2>err.txt
  if ! grep -q 'no audio device' err.txt || grep -q '^ALSA' err.txt; then
    echo "FAIL --verbose without a sound card: $(head -n3 err.txt)"
    failures=$((failures + 1))
  fi
fi
# A mistyped path is refused, never made whole.
if [ -e "$work/no" ]; then
  echo "FAIL a --data-dir or screenshot path was made: $(find "$work/no" | head -n3)"
  failures=$((failures + 1))
fi
# Help fits a terminal of 80 columns.
for c in "" $commands; do
  # shellcheck disable=SC2086
  long=$("$game" $c --help | awk 'length($0) > 80')
  if [ -n "$long" ]; then
    echo "FAIL purumochi $c --help has lines over 80 columns: $(head -n1 <<<"$long")"
    failures=$((failures + 1))
  fi
done
# The demo keeps away from the player's own data directory.
if [ -e "$HOME/.local/share/purumochi" ]; then
  echo "FAIL the demo wrote into $HOME/.local/share/purumochi"
  failures=$((failures + 1))
fi

echo "${#rows[@]} command lines, $failures failed"
[ "$failures" -eq 0 ]
