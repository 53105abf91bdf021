#!/usr/bin/env bash
# Builds SDL2, SDL2_image, SDL2_mixer, SDL2_ttf and freetype for the browser from their Debian
# source packages, with their CMake builds under emscripten, into build/web-deps/prefix.
# Each library is built once: a stamp names its source version and the flags it was built with.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
deps="$root/build/web-deps"
prefix="$deps/prefix"
jobs="${WEB_JOBS:-3}"
# emcc runs JavaScript tools that need Debian's node modules, whichever node is first on PATH.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
mkdir -p "$deps/src" "$deps/build" "$prefix"
emver=$(emcc --version | head -1 | sed -E 's/.* ([0-9]+\.[0-9]+\.[0-9]+).*/\1/')

# Everything linked into the page shares its memory between threads: every object needs the
# same thread and exception flags as the game.
flags="-O2 -pthread -fwasm-exceptions"
toolchain="$(dirname "$(readlink -f "$(command -v emcc)")")/cmake/Modules/Platform/Emscripten.cmake"
[[ -f "$toolchain" ]] || toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

# package  version  cmake options (only what the game uses: no joysticks, haptics, sensors or
# other subsystems, no decoders but PNG, JPEG, QOI, Ogg Vorbis and WAVE)
libs=(
  "libsdl2|2.26.5+dfsg|-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_DISKAUDIO=OFF -DSDL_OFFSCREEN=OFF -DSDL_VULKAN=OFF"
  "freetype|2.12.1+dfsg|-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON"
  "libsdl2-image|2.6.3+dfsg|-DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=ON -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF"
  "libsdl2-mixer|2.6.2+dfsg|-DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON"
  "libsdl2-ttf|2.20.1+dfsg|-DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF"
)

for entry in "${libs[@]}"; do
  IFS='|' read -r pkg version options <<<"$entry"
  stamp="$prefix/.built-$pkg"
  want="$version $flags $options"
  if [[ -f "$stamp" && "$(cat "$stamp")" == "$want" ]]; then
    echo "==> web deps: $pkg $version (cached)"
    continue
  fi
  src="$deps/src/$pkg-$version"
  if [[ ! -d "$src" ]]; then
    echo "==> web deps: fetching the Debian source of $pkg $version"
    (cd "$deps/src" && apt-get source -q "$pkg" >/dev/null) ||
      { echo "web deps: apt-get source $pkg failed (are deb-src entries enabled?)" >&2; exit 1; }
    # The source folder is named after the upstream version: Debian's revision may change, the
    # library's version may not.
    found=$(ls -d "$deps/src/$pkg-${version}"* 2>/dev/null | head -1 || true)
    if [[ -z "$found" || ! -d "$found" ]]; then
      echo "web deps: no source folder for $pkg $version in $deps/src (Debian ships another version?)" >&2
      exit 1
    fi
    [[ "$found" == "$src" ]] || mv "$found" "$src"
  fi
  echo "==> web deps: building $pkg $version"
  start=$(date +%s)
  bdir="$deps/build/$pkg"
  rm -rf "$bdir"
  # Known results of the configure checks (each one a test link) for this emscripten.
  seed=()
  checks="$root/tools/web/checks/$pkg.cmake"
  if [[ -f "$checks" && "$emver" == "3.1.6" && -z "${WEB_SAVE_CHECKS:-}" ]]; then
    seed=(-C "$checks")
  fi
  # shellcheck disable=SC2086
  cmake "${seed[@]}" -S "$src" -B "$bdir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" $options >"$bdir.log" 2>&1 ||
    { tail -30 "$bdir.log"; echo "web deps: configuring $pkg failed ($bdir.log)" >&2; exit 1; }
  cmake --build "$bdir" -j "$jobs" >>"$bdir.log" 2>&1 ||
    { tail -30 "$bdir.log"; echo "web deps: building $pkg failed ($bdir.log)" >&2; exit 1; }
  cmake --install "$bdir" >>"$bdir.log" 2>&1 ||
    { tail -30 "$bdir.log"; echo "web deps: installing $pkg failed ($bdir.log)" >&2; exit 1; }
  if [[ -n "${WEB_SAVE_CHECKS:-}" && -f "$checks" ]]; then
    { sed -n '1,3p' "$checks"
      grep -E "^(HAVE_[A-Za-z0-9_]*|LIBC_IS_GLIBC|STDC_HEADERS):INTERNAL=" "$bdir/CMakeCache.txt" |
        sed -E 's/^([A-Za-z0-9_]+):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
    } >"$checks.new" && mv "$checks.new" "$checks"
    echo "==> web deps: wrote $checks"
  fi
  echo "$want" >"$stamp"
  echo "==> web deps: $pkg built in $(($(date +%s) - start)) s"
done
