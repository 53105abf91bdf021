#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (unit, scene and end-to-end).
# Arguments go to ctest (for instance -j 8 or -L e2e). With FARM_STEP_TIMES set to a file, the
# wall-clock seconds of the build and of the tests are appended to it ("name seconds" lines).
set -euo pipefail
cd "$(dirname "$0")/.."
step() { [ -n "${FARM_STEP_TIMES:-}" ] && echo "$1 $2" >>"$FARM_STEP_TIMES"; return 0; }
started=$(date +%s)
bash tools/deps.sh
echo "==> Configuring (build/default, warnings are errors)"
cmake --preset default -DFARM_WERROR=ON >/dev/null
echo "==> Building the game, its assets and the tests"
cmake --build --preset default
built=$(date +%s)
step configure+build $((built - started))
echo "==> Running every test"
ctest --preset default "$@"
step tests $(($(date +%s) - built))
