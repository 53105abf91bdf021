#!/usr/bin/env bash
# The carrot level played by its own script with every frame drawn in software: each frame drawn
# in part is drawn again whole and the two compared pixel for pixel (engine.render.checkDamage).
#   damage-check.sh FARM ASSETS SCRIPT
set -euo pipefail
farm="$1"; assets="$2"; script="$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
grep -v '^shot ' "$script" >"$work/play.script"
if ! "$farm" --headless --draw-frames --seed 1 --assets "$assets" --data-dir "$work/data" \
  --scene "$assets/scenes/carrots/standalone.json" --script "$work/play.script" \
  --set engine.render.checkDamage=true >"$work/out.txt" 2>&1; then
  tail -n 40 "$work/out.txt"
  echo "damage-check: the level did not play to its end"
  exit 1
fi
grep 'Damage check: frame' "$work/out.txt" | head -n 20 || true
summary=$(grep -E -o 'Damage check: [0-9]+ frames drawn in part, [0-9]+ of them differ' "$work/out.txt" | tail -n 1)
[ -n "$summary" ] || { echo "damage-check: no damage check summary in the output"; exit 1; }
echo "$summary"
read -r part differ < <(echo "$summary" | sed -E 's/[^0-9]+([0-9]+)[^0-9]+([0-9]+).*/\1 \2/')
# Most frames of the level change little, so most are drawn in part; none may differ.
[ "$part" -gt 100 ] || { echo "damage-check: only $part frames drawn in part"; exit 1; }
[ "$differ" -eq 0 ] || { echo "damage-check: $differ frames differ from a whole redraw"; exit 1; }
