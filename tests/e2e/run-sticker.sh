#!/usr/bin/env bash
# The first level of the road against the cross-promotion stand-in server: the sticker shows an
# ad at the level end and its show is reported; a tap on it opens the grown-up's gate, where a
# wrong answer opens nothing and reports no click, and the right answer opens the ad's link and
# reports one click. run-sticker.sh FARM ASSETS SERVER [flags].
# The level is the road script's, up to its level end.
set -euo pipefail
farm="$1"; assets="$2"; server="$3"; shift 3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
"$server" --port 0 --port-file "$work/port" --log "$work/requests.jsonl" >"$work/server.log" 2>&1 &
pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || { echo "the stand-in server did not start"; cat "$work/server.log"; exit 1; }
port=$(cat "$work/port")
sed '/^# The level end:/,$d' "$here/carrots.script" > "$work/sticker.script"
cat >> "$work/sticker.script" <<'END'
# The level end shows the sticker with an ad from the server and reports the show.
wait 1.5
expect-log "Ad show report completed with response code: 200"
shot shots/sticker_level_end.png
expect Crossp/Sticker/Visual active
# The sticker's tap asks a grown-up first; a wrong answer opens nothing.
tap Crossp/Sticker/Visual
until "Grown-up's gate (sticker): open" 1
wait 0.3
shot shots/sticker_gate.png
tap Parents/Gate/View/Panel/Answers/Wrong1
until "Grown-up's gate (sticker): wrong answer, nothing opens" 1
# Again, with the right answer: the link opens and one click is reported.
tap Crossp/Sticker/Visual
until "Grown-up's gate (sticker): open" 1
wait 0.3
tap Parents/Gate/View/Panel/Answers/Right
# The report's answer may come in the frame of the link itself, so look back for both.
wait 2
expect-log "Open URL"
expect-log "Ad click report completed with response code: 200"
quit
END
mkdir -p shots
"$farm" --headless --assets "$assets" --data-dir "$work/data" --script "$work/sticker.script" \
  --trace "$work/trace.jsonl" \
  --set crossp.serverURL="http://127.0.0.1:$port" --set crossp.externalId=farm-sample "$@"
# One link opened, one click reported: per gate passed, not per tap.
urls=$(grep -c '"kind":"url"' "$work/trace.jsonl" || true)
clicks=$(grep -c '/clicks?' "$work/requests.jsonl" || true)
[ "$urls" -eq 1 ] || { echo "run-sticker: $urls links opened, not 1"; exit 1; }
[ "$clicks" -eq 1 ] || { echo "run-sticker: $clicks click reports, not 1"; exit 1; }
