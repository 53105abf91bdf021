#!/usr/bin/env bash
# The monkey finds a failure, shortens it, and the short script still fails on its own:
# run-monkey-shrink.sh DRIVER FARM ASSETS OUT. A block limit of one second makes every fade a
# finding.
set -euo pipefail
driver="$1"; farm="$2"; assets="$3"; out="$4"
rm -rf "$out"
status=0
"$driver" "$farm" "$assets" --seeds 3 --seconds 30 --block-limit 1 --shrink-runs 40 --jobs 2 \
  --out "$out" >"$out.log" 2>&1 || status=$?
cat "$out.log"
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$status" -eq 1 ] || fail "the driver exited $status, not 1 (a run failed)"
grep -q "block" "$out.log" || fail "no block finding reported"
short=$(ls "$out"/seed-3-*/shortest.script 2>/dev/null | head -1)
[ -n "$short" ] || fail "no shortest.script written"
actions=$(grep -cv '^[[:space:]]*\(#\|$\)' "$short")
record=$(ls "$out"/seed-3-*/start-*.script | grep -v shortest | head -1)
recorded=$(grep -cv '^[[:space:]]*\(#\|$\)' "$record")
[ "$actions" -lt "$recorded" ] || fail "not shortened: $actions of $recorded actions"
[ "$actions" -le 12 ] || fail "still $actions actions"

# Replayed alone on the data folder the start began with, it still holds input over a second.
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
from=$(sed -n 's/.*replay it on a copy of \(.*\):$/\1/p' "$short")
seed=$(grep -o -- '--seed [0-9]*' "$short" | head -1 | cut -d' ' -f2)
[ -d "$from" ] && [ -n "$seed" ] || fail "the script does not say how to replay it"
cp -r "$from"/. "$data"/
"$farm" --headless --assets "$assets" --data-dir "$data" --seed "$seed" --window 1280x720 \
  --trace "$out/replay.trace.jsonl" --seconds 60 --script "$short" >/dev/null 2>&1 || true
longest=$(awk '
  /"kind":"block"/ {
    match($0, /"t":[0-9.e+-]+/); t = substr($0, RSTART + 4, RLENGTH - 4) + 0
    if ($0 ~ /"on":true/ && $0 ~ /"again":true/) { if (on) from = t }
    else if ($0 ~ /"on":true/) { if (!on) { on = 1; from = t } }
    else if (on) { on = 0; if (t - from > best) best = t - from }
  }
  END { printf "%.2f\n", best }' "$out/replay.trace.jsonl")
echo "shortened to $actions of $recorded actions; the replay holds input for $longest s"
awk -v l="$longest" 'BEGIN { exit !(l > 1) }' || fail "the short script no longer fails"
