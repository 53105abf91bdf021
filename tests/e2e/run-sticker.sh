#!/usr/bin/env bash
# The first level of the road against the cross-promotion stand-in server: the sticker shows an
# ad at the level end and its show is reported. run-sticker.sh FARM ASSETS SERVER [flags].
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
quit
END
mkdir -p shots
"$farm" --headless --assets "$assets" --data-dir "$work/data" --script "$work/sticker.script" \
  --set crossp.serverURL="http://127.0.0.1:$port" --set crossp.externalId=farm-sample "$@"
