#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
echo "==> Configuring (build/default)"
cmake --preset default >/dev/null
echo "==> Building the game and its assets"
cmake --build --preset default
echo "==> Starting the game"
exec ./build/default/farm "$@"
