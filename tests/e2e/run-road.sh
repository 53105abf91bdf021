#!/usr/bin/env bash
# The first road, then a restart on the same data folder: run-road.sh FARM ASSETS [flags].
# Screenshots land in shots/ under the working directory.
set -euo pipefail
farm="$1"; assets="$2"; shift 2
here=$(cd "$(dirname "$0")" && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p shots
"$farm" --headless --assets "$assets" --data-dir "$data" --script "$here/carrots.script" "$@"
"$farm" --headless --assets "$assets" --data-dir "$data" --script "$here/restart.script" "$@"
