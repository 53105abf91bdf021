#!/usr/bin/env bash
# The first road's speed, start-up and memory: road-bench.sh FARM ASSETS [RUNS].
#  - speed: the road script headless without screenshots, game time over wall time (start-up
#    not counted), from the trace;
#  - start-up: process start to the end of the first drawn frame of the title (headless, every
#    frame drawn), the median of RUNS;
#  - memory: the peak resident size of the road run;
#  - with Xvfb: the start-up in a real window (median of RUNS), then the title and the hub for
#    10 s with the frame times from the trace.
set -euo pipefail
farm="$1"; assets="$2"; runs="${3:-5}"
here=$(cd "$(dirname "$0")" && pwd)
script="$here/../../tests/e2e/carrots.script"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
grep -v '^shot ' "$script" > "$work/road.script"

echo "==> road, headless, no screenshots"
/usr/bin/time -f "%M" -o "$work/rss" "$farm" --headless --assets "$assets" --data-dir "$work/data" \
  --seed 1 --script "$work/road.script" --trace "$work/road.jsonl" >/dev/null 2>&1
python3 - "$work/road.jsonl" "$work/rss" <<'PY'
import json, sys
start = None; last = None
for line in open(sys.argv[1]):
    r = json.loads(line)
    if r.get("kind") == "startup": start = r
    if r.get("kind") == "frame": last = r
game = last["t"] - start["t"]; wall = last["wall"] - start["wall"]
print(f"game time {game:.1f} s in {wall:.3f} s of wall time: {game / wall:.0f} x real time")
print(f"peak memory {int(open(sys.argv[2]).read().split()[-1]) / 1024:.1f} MB")
PY

echo "==> start-up to the first drawn frame of the title ($runs runs)"
for i in $(seq "$runs"); do
  rm -rf "$work/data"
  "$farm" --headless --draw-frames --frames 1 --assets "$assets" --data-dir "$work/data" \
    --trace "$work/start.jsonl" >/dev/null 2>&1
  python3 -c "import json,sys; print([json.loads(l)['ms'] for l in open(sys.argv[1]) if '\"startup\"' in l][0])" "$work/start.jsonl"
done | sort -n | awk '{a[NR]=$1} END {printf "median %.0f ms (min %.0f, max %.0f)\n", a[int((NR+1)/2)], a[1], a[NR]}'

if command -v xvfb-run >/dev/null; then
  echo "==> start-up in a window under Xvfb ($runs runs)"
  for i in $(seq "$runs"); do
    rm -rf "$work/data"
    xvfb-run -a -s "-screen 0 1280x720x24" "$farm" --frames 2 --assets "$assets" \
      --data-dir "$work/data" --trace "$work/wstart.jsonl" >/dev/null 2>&1 || true
    python3 -c "import json,sys; print([json.loads(l)['ms'] for l in open(sys.argv[1]) if '\"startup\"' in l][0])" "$work/wstart.jsonl"
  done | sort -n | awk '{a[NR]=$1} END {printf "median %.0f ms (min %.0f, max %.0f)\n", a[int((NR+1)/2)], a[1], a[NR]}'
  echo "==> a window under Xvfb: the title, Play, the hub (10 s)"
  printf 'wait 2\ntap Title/PlayButton\nuntil "TestAds: the ad can be closed" 8\ntap TestAds/Interstitial/Close\nwait 6\nquit\n' > "$work/window.script"
  rm -rf "$work/data"
  xvfb-run -a -s "-screen 0 1280x720x24" "$farm" --assets "$assets" --data-dir "$work/data" \
    --seed 1 --script "$work/window.script" --trace "$work/window.jsonl" >/dev/null 2>&1 || true
  python3 - "$work/window.jsonl" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1])]
start = [r for r in rows if r.get("kind") == "startup"]
frames = [r for r in rows if r.get("kind") == "frame"][1:]
if not frames:
    print("no frames traced"); sys.exit()
dts = sorted(r["dt_ms"] for r in frames); works = sorted(r["work_ms"] for r in frames)
n = len(dts); over = sum(1 for d in dts if d > 20)
print(f"{n} frames, {1000 * n / sum(dts):.1f} fps;"
      f" frame time median {dts[n // 2]:.1f} ms, 99th {dts[int(n * .99)]:.1f} ms, max {dts[-1]:.1f} ms;"
      f" {over} frames over 20 ms; work median {works[n // 2]:.2f} ms, max {works[-1]:.2f} ms")
PY
fi
