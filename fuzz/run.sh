#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 25), JOBS at a time (default 2), each from its
# seed corpus into a fresh working corpus, and prints executions, coverage and findings:
#   bash fuzz/run.sh [SECONDS] [JOBS] [BUILD]      (BUILD: build/fuzz)
# FUZZ_TARGETS="fuzz_prefs fuzz_anim" picks some of the targets.
# Exit 1 when a target found a crash, a leak, a time-out or a broken invariant; the inputs are
# kept under BUILD/fuzz/findings/<target>/.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-25}
jobs=${2:-2}
build=${3:-build/fuzz}
bin="$build/fuzz"
targets=(${FUZZ_TARGETS:-fuzz_scene fuzz_prefs fuzz_settings fuzz_script fuzz_adlist fuzz_anim})
runs=$(mktemp -d)
trap 'rm -rf "$runs"' EXIT

run_one() {
  local t=$1
  local work="$runs/$t"
  local findings="$bin/findings/$t"
  mkdir -p "$work" "$findings"
  "$bin/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3000 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work" "$bin/corpus/$t" > "$runs/$t.log" 2>&1
  echo $? > "$runs/$t.rc"
}

running=0
for t in "${targets[@]}"; do
  if [ ! -x "$bin/$t" ]; then
    echo "fuzz: $bin/$t is missing (cmake --preset fuzz && cmake --build --preset fuzz)"
    exit 2
  fi
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

status=0
for t in "${targets[@]}"; do
  rc=$(cat "$runs/$t.rc")
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$runs/$t.log" | grep -o '[0-9]*$')
  cov=$(grep -o 'cov: [0-9]*' "$runs/$t.log" | tail -1 | grep -o '[0-9]*$')
  if [ "$rc" = 0 ]; then
    printf 'fuzz: %-14s %9s runs  %5s edges  no findings\n' "$t" "${execs:-?}" "${cov:-?}"
  else
    status=1
    printf 'fuzz: %-14s FOUND A FAULT (exit %s); input kept in %s:\n' "$t" "$rc" "$bin/findings/$t"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|  what\(\)|    #[0-9]+ .* in (platform|farm)::)|fuzz invariant' \
      "$runs/$t.log" | head -12 | sed 's/^/    /'
  fi
done
exit $status
