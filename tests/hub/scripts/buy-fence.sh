#!/usr/bin/env bash
# Buys a fence in one run and finds it again after a restart with the same data folder:
# buy-fence.sh FARM ASSETS. Screenshots land in shots/ under the working directory.
set -euo pipefail
farm="$1"; assets="$2"
here=$(cd "$(dirname "$0")" && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p shots
# Enough coins for the purchase, as a stored balance.
printf '{"ints": {"Coins": 100}, "strings": {}}\n' > "$data/prefs.json"
run() {
  "$farm" --headless --assets "$assets" --data-dir "$data" --seed 1 \
    --scene "$assets/scenes/hub/hub-alone.json" --script "$here/$1"
}
run buy-fence-1.script
run buy-fence-2.script
