#!/usr/bin/env bash
# The browser test: builds the test page (tools/web.sh --test-page-only), installs
# Debian's Chromium and the test's npm packages when missing, then plays the carrots road in
# headless Chromium by touch (road.mjs). Screenshots and figures go to build/web-test-shots/.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"

bash tools/web.sh --test-page-only

SUDO=""
[[ "$(id -u)" -ne 0 ]] && SUDO="sudo"
if ! command -v chromium >/dev/null; then
  echo "==> web test: installing chromium"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends chromium
fi
if [[ ! -d tests/web/node_modules/puppeteer-core ]]; then
  echo "==> web test: npm ci (puppeteer-core)"
  (cd tests/web && npm ci --no-audit --no-fund)
fi

echo "==> web test: the page server and the play-script reader"
node --test tests/web/

echo "==> web test: the carrots road in headless Chromium, by touch"
node tests/web/road.mjs --page build/web-test --script tests/e2e/carrots.script \
  --out build/web-test-shots
