#!/usr/bin/env bash
# Runs one play script headless against a fresh data folder: run-script.sh FARM ASSETS SCRIPT
# [extra flags]. Screenshots land in shots/ under the working directory.
set -euo pipefail
farm="$1"; assets="$2"; script="$3"; shift 3
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p shots
exec "$farm" --headless --assets "$assets" --data-dir "$data" --script "$script" "$@"
