#!/usr/bin/env bash
# The game in the browser.
#
#   bash tools/web.sh               build build/web/ (the page, its code, the asset tree)
#   bash tools/web.sh --test-page   also build build/web-test/ (the page with the test hooks)
#   bash tools/web.sh --test-page-only   only build/web-test/ (what the browser test plays)
#   bash tools/web.sh --serve [P]   serve build/web/ on 127.0.0.1 (port P, default 8088)
#
# From a clean Debian 12 machine: installs emscripten, Node and what the desktop asset build
# needs, enables the Debian source packages, builds SDL2 and its libraries for the browser from
# them (once; cached in build/web-deps/), builds the asset tree with the desktop tools and the
# game with emscripten. WEB_JOBS sets the build's parallel jobs (default: the cores, at most 4).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
cores=$(nproc)
jobs="${WEB_JOBS:-$((cores < 4 ? cores : 4))}"
out="$root/build/web"
test_out="$root/build/web-test"
cmake_dir="$root/build/web-cmake"
# emcc runs JavaScript tools that need Debian's node modules, whichever node is first on PATH.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

serve=0
port=8088
test_page=0
main_page=1
while [[ $# -gt 0 ]]; do
  case "$1" in
    --serve)
      serve=1
      if [[ "${2:-}" =~ ^[0-9]+$ ]]; then
        port="$2"
        shift
      fi
      ;;
    --test-page) test_page=1 ;;
    --test-page-only)
      test_page=1
      main_page=0
      ;;
    -h | --help)
      sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "web.sh: unknown option '$1' (see --help)" >&2
      exit 2
      ;;
  esac
  shift
done

if [[ $serve -eq 1 ]]; then
  if [[ ! -f "$out/index.html" ]]; then
    echo "web.sh: $out is not built yet: run bash tools/web.sh first" >&2
    exit 2
  fi
  exec node "$root/tools/web/serve.mjs" "$out" "$port"
fi

SUDO=""
[[ "$(id -u)" -ne 0 ]] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

start=$(date +%s)
step() { echo "==> web: $1 ($(($(date +%s) - start)) s)"; }

# --- Packages ----------------------------------------------------------------------------------
step "checking packages"
bash "$root/tools/deps.sh"
need=()
for p in emscripten dpkg-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
# Debian's source packages: the source type on the machine's package source entry.
sources_changed=0
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src ' /etc/apt/sources.list; then
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    echo "==> web: enabling Debian source packages in /etc/apt/sources.list.d/debian.sources"
    $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
  elif grep -qs '^deb ' /etc/apt/sources.list; then
    echo "==> web: enabling Debian source packages in /etc/apt/sources.list"
    $SUDO sed -i -E 's/^deb (.*)$/deb \1\ndeb-src \1/' /etc/apt/sources.list
  else
    echo "web.sh: no Debian package source entry to add source packages to" >&2
    exit 1
  fi
  sources_changed=1
fi
if [[ ${#need[@]} -gt 0 || $sources_changed -eq 1 ]]; then
  echo "==> web: apt-get update"
  $SUDO apt-get update -qq
fi
if [[ ${#need[@]} -gt 0 ]]; then
  echo "==> web: installing ${need[*]}"
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
emcc --version | head -1

# --- The browser's libraries, from Debian's sources --------------------------------------------
step "libraries for the browser"
WEB_JOBS="$jobs" bash "$root/tools/web/deps.sh"

# --- The asset tree, made by the desktop tools -------------------------------------------------
step "the asset tree (desktop build, asset steps only)"
if [[ ! -f "$root/build/default/CMakeCache.txt" ]]; then
  cmake --preset default >/dev/null
fi
cmake --build --preset default -j "$jobs" --target farm_art farm_sound farm_data
assets="$root/build/default/assets"

# --- The game ----------------------------------------------------------------------------------
step "the game for the browser"
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
if [[ ! -f "$cmake_dir/CMakeCache.txt" ]]; then
  # Release with cmake/Web.cmake's optimisation level; the game is compiled in batches of
  # sources (one translation unit each), as most of a source's time is the headers it shares.
  cmake -S "$root" -B "$cmake_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DFARM_BUILD_ASSETS=OFF -DFARM_BUILD_BENCH=OFF \
    -DFARM_WEB_PREFIX="$root/build/web-deps/prefix" >/dev/null
fi
targets=()
[[ $main_page -eq 1 ]] && targets+=(farm)
[[ $test_page -eq 1 ]] && targets+=(farm_test_page)
cmake --build "$cmake_dir" -j "$jobs" --target "${targets[@]}"

# --- The pages ---------------------------------------------------------------------------------
# The page, the code and the asset package; the package is made anew from the asset tree.
package() {
  local dir="$1" code="$2"
  step "writing $dir"
  mkdir -p "$dir"
  rm -f "$dir"/farm.*
  cp "$code"/farm.js "$code"/farm.wasm "$code"/farm.worker.js "$dir"/
  cp "$root/tools/web/index.html" "$dir/index.html"
  python3 /usr/share/emscripten/tools/file_packager.py "$dir/farm.data" \
    --preload "$assets@/assets" --js-output="$dir/farm.data.js" \
    --exclude '*/.*' 2>&1 >/dev/null | grep -v "Remember to build the main file" >&2 || true
}
[[ $main_page -eq 1 ]] && package "$out" "$cmake_dir/page"
[[ $test_page -eq 1 ]] && package "$test_out" "$cmake_dir/test-page"

step "done"
shown="$out"
[[ $main_page -eq 1 ]] || shown="$test_out"
for f in "$shown"/*; do
  printf '    %-28s %8d KiB, %8d KiB compressed\n' "$(basename "$f")" $(($(stat -c %s "$f") / 1024)) \
    $(($(gzip -9c "$f" | wc -c) / 1024))
done
echo "Serve it with: bash tools/web.sh --serve"
