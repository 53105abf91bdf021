#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (unit, scene and end-to-end).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
echo "==> Configuring (build/default, warnings are errors)"
cmake --preset default -DFARM_WERROR=ON >/dev/null
echo "==> Building the game, its assets and the tests"
cmake --build --preset default
echo "==> Running every test"
ctest --preset default "$@"
