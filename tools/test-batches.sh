#!/usr/bin/env bash
# Runs the test cases ctest would select, several cases to a process: each batch is one run of a
# test program with a --gtest_filter of its cases, JOBS batches at a time, the costliest first.
# Under the sanitizers a test program's start and exit cost more than most of its cases, so this
# takes a fraction of a process per case (ctest's way).
#   tools/test-batches.sh BUILD JOBS [ctest selection: -L, -LE, -R ...]
# A batch holds cases worth about 1.5 s in COST_DATA (a CTestCostData.txt; default: the default
# build's, written by its last test run); cases it does not know count 0.05 s. A failing batch
# prints its log; the run ends with the failing cases named, and exit 1.
set -uo pipefail
build="$1"
jobs="$2"
shift 2
root="$(cd "$(dirname "$0")/.." && pwd)"
cost_data="${COST_DATA:-$root/build/default/Testing/Temporary/CTestCostData.txt}"
[ -f "$cost_data" ] || cost_data=/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ctest --test-dir "$build" -N -V "$@" >"$work/list" || { echo "test-batches: ctest could not list the tests of $build"; exit 2; }

# Each selected test: its number, name, program, working directory and gtest filter; then the
# batches, one file each: a cost line, the program, its working directory, the filter.
awk -v costs="$cost_data" -v out="$work" '
  BEGIN {
    # "NAME [# GetParam() = ...] RUNS SECONDS"; the name is its first word.
    while ((getline line < costs) > 0) { k = split(line, f, " "); if (k >= 3) cost[f[1]] = f[k] }
  }
  match($0, /^[0-9]+: Test command: /) {
    n = substr($0, 1, index($0, ":") - 1)
    rest = substr($0, RLENGTH + 1)
    if (match(rest, /^[^ ]+ "--gtest_filter=[^"]+" "--gtest_also_run_disabled_tests"$/)) {
      split(rest, parts, " ")
      program[n] = parts[1]
      fl = parts[2]; gsub(/^"--gtest_filter=|"$/, "", fl); filter[n] = fl
    } else {
      program[n] = ""
    }
    next
  }
  match($0, /^[0-9]+: Working Directory: /) {
    n = substr($0, 1, index($0, ":") - 1); dir[n] = substr($0, RLENGTH + 1); next
  }
  match($0, /^[0-9]+: Environment variables:/) { n = substr($0, 1, index($0, ":") - 1); env[n] = 1; next }
  match($0, /^ *Test +#[0-9]+: /) {
    s = $0; sub(/^ *Test +#/, "", s); n = substr(s, 1, index(s, ":") - 1)
    split(substr(s, index(s, ":") + 2), w, " "); name[n] = w[1]
    order[++count] = n
  }
  END {
    bad = 0
    for (i = 1; i <= count; i++) {
      n = order[i]
      if (program[n] == "" || env[n]) { print "test-batches: " name[n] " is not a plain test case of a test program; run it with ctest" > "/dev/stderr"; bad = 1 }
    }
    if (bad) exit 3
    batches = 0
    for (i = 1; i <= count; i++) {
      n = order[i]
      key = program[n] SUBSEP dir[n]
      c = (name[n] in cost) ? cost[name[n]] : 0.05
      if (!(key in open) || size[open[key]] + c > 1.5 || members[open[key]] >= 40) {
        open[key] = ++batches; prog[batches] = program[n]; wd[batches] = dir[n]
      }
      b = open[key]; size[b] += c; members[b]++
      filt[b] = (filt[b] == "" ? "" : filt[b] ":") filter[n]
    }
    for (b = 1; b <= batches; b++)
      printf "%s\n%s\n%s\n%s\n", size[b], prog[b], wd[b], filt[b] > (out "/batch" b)
    print count " " batches
  }
' "$work/list" >"$work/counts" || exit 2
read -r cases batches <"$work/counts"
[ "$cases" -gt 0 ] || { echo "test-batches: no test selected"; exit 2; }
echo "==> $cases test cases in $batches processes, $jobs at a time"

run_batch() {
  local file="$1" program dir filter
  { read -r _; read -r program; read -r dir; read -r filter; } <"$file"
  (cd "$dir" && timeout 1500 "$program" --gtest_filter="$filter" --gtest_also_run_disabled_tests) \
    >"$file.log" 2>&1
  local rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "==> FAILED (exit $rc): $(basename "$program") --gtest_filter=$filter"
    tail -n 80 "$file.log"
    touch "$file.failed"
  fi
}
export -f run_batch

for f in "$work"/batch*; do echo "$(head -n 1 "$f") $f"; done | sort -rn | cut -d' ' -f2 |
  xargs -P "$jobs" -I{} bash -c 'run_batch "$1"' _ {}

failed=("$work"/batch*.failed)
if [ -e "${failed[0]}" ]; then
  echo "==> failing cases:"
  for f in "${failed[@]}"; do
    grep -h -E '^\[  FAILED  \] [^ ]+\.[^ ]+' "${f%.failed}.log" | sed 's/ (.*//' | sort -u
    # A crash leaves the case it was in without an end (and the process's later cases unrun).
    awk '/^\[ RUN      \]/ { c = $4 } /^\[       OK \]|^\[  FAILED  \]|^\[  SKIPPED \]/ { c = "" }
         END { if (c != "") print "[ CRASHED  ] " c " (the cases after it in its process did not run)" }' \
      "${f%.failed}.log"
  done
  echo "==> ${#failed[@]} of $batches processes failed"
  exit 1
fi
echo "==> all $cases test cases passed"
