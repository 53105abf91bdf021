#!/usr/bin/env bash
# The grown-ups' side of the title (grownups.script), then a restart on the same data folder
# (grownups-restart.script), at 16:9, 4:3 and 20:9: run-grownups.sh FARM ASSETS [flags].
# Screenshots land in grownups-<size>/shots/ under the working directory. The traces are checked:
# every SDK stand-in was told the audience, one link opened, the title tune played muted after
# the restart.
set -euo pipefail
farm="$1"; assets="$2"; shift 2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "run-grownups: $*" >&2; exit 1; }
# count PATTERN... FILE: lines of FILE that contain every pattern.
count() {
  local file="${*: -1}" n
  local lines
  lines=$(cat "$file")
  for p in "${@:1:$#-1}"; do lines=$(grep -F -- "$p" <<<"$lines" || true); done
  n=$(grep -c . <<<"$lines" || true)
  echo "$n"
}
for size in 1280x720 1024x768 2400x1080; do
  echo "==> $size"
  dir="grownups-$size"
  mkdir -p "$dir/shots"
  data="$work/data-$size"
  (cd "$dir" && "$farm" --headless --window "$size" --assets "$assets" --data-dir "$data" \
     --script "$here/grownups.script" --trace "$work/first.jsonl" "$@")
  for sdk in banner mediation events attribution; do
    [ "$(count '"kind":"audience"' "\"sdk\":\"$sdk\"" '"childDirected":true' \
         '"underAgeOfConsent":true' '"maxAdContentRating":"G"' '"advertisingId":false' \
         "$work/first.jsonl")" -ge 1 ] || fail "$size: no child-directed audience for the $sdk SDK"
  done
  [ "$(count '"kind":"url"' "$work/first.jsonl")" -eq 1 ] || fail "$size: not exactly one link opened"
  (cd "$dir" && "$farm" --headless --window "$size" --assets "$assets" --data-dir "$data" \
     --script "$here/grownups-restart.script" --trace "$work/restart.jsonl" "$@")
  [ "$(count '"kind":"sound"' '"clip":"StartScene"' '"muted":true' "$work/restart.jsonl")" -ge 1 ] ||
    fail "$size: the title tune did not play muted after the restart"
done
