#!/usr/bin/env bash
# One short monkey run, as CI makes them (docs/monkey.md):
#   tools/monkey/ci.sh alone GAME [SECONDS]   scenes/GAME/standalone.json, two seeds (600 s)
#   tools/monkey/ci.sh game [SECONDS]         the whole game, two seeds at three window shapes
# The game played is the sanitizer build's (FARM_MONKEY_GAME overrides it); the driver and the
# asset tree come from the default build. Files of failing runs stay under build/monkey-ci/.
set -euo pipefail
cd "$(dirname "$0")/../.."

game=${FARM_MONKEY_GAME:-build/asan/farm}
driver=build/default/farm_monkey
assets=build/default/assets
jobs=${FARM_MONKEY_JOBS:-2}
for f in "$game" "$driver"; do
  [ -x "$f" ] || { echo "monkey: $f is not built" >&2; exit 2; }
done

# Memory errors still end a run; leaks inside the system's video drivers (unloaded by the time
# the leak check runs) are not reported.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

what=${1:-}
case "$what" in
  alone)
    name=${2:?usage: ci.sh alone GAME [SECONDS]}
    scene="$assets/scenes/$name/standalone.json"
    [ -f "$scene" ] || { echo "monkey: no stand-alone scene $scene" >&2; exit 2; }
    exec "$driver" "$game" "$assets" --scene "$scene" --seeds 1-2 --seconds "${3:-600}" \
      --window 1280x720 --jobs "$jobs" --shrink-runs 60 --out "build/monkey-ci/$name"
    ;;
  game)
    exec "$driver" "$game" "$assets" --seeds 1-2 --seconds "${2:-600}" \
      --window 1280x720 --window 1024x768 --window 2400x1080 --jobs "$jobs" --shrink-runs 60 \
      --out build/monkey-ci/game
    ;;
  *)
    echo "usage: tools/monkey/ci.sh alone GAME [SECONDS] | game [SECONDS]" >&2
    exit 2
    ;;
esac
