#!/usr/bin/env bash
# Plays one script headless twice, drawing every frame, once with the software renderer and once
# with the OpenGL renderer on the offscreen video driver, and compares the screenshots each run
# took: run-renderers.sh FARM ASSETS IMAGE_DIFF SCRIPT [extra flags].
# Shots land in renderers/<software|opengl>/shots/, differences in renderers/diff/.
set -euo pipefail
farm="$1"; assets="$2"; diff="$3"; script="$4"; shift 4
here=$(cd "$(dirname "$0")" && pwd)
out="$PWD/renderers"
rm -rf "$out"
for renderer in software opengl; do
  mkdir -p "$out/$renderer"
  echo "==> $renderer"
  # The script writes its shots relative to the working folder.
  (cd "$out/$renderer" && bash "$here/run-script.sh" "$farm" "$assets" "$script" \
     --renderer "$renderer" --draw-frames --trace "$out/$renderer/trace.jsonl" "$@")
  grep -q "Drawing with the $renderer renderer" "$out/$renderer/trace.jsonl" || {
    echo "the $renderer run did not draw with the $renderer renderer" >&2
    exit 1
  }
done
pairs=()
for shot in "$out"/software/shots/*.png; do
  name=$(basename "$shot")
  [ -f "$out/opengl/shots/$name" ] || { echo "the opengl run has no $name" >&2; exit 1; }
  pairs+=("$shot" "$out/opengl/shots/$name")
done
[ ${#pairs[@]} -gt 0 ] || { echo "the script took no screenshots" >&2; exit 1; }
"$diff" --tolerance 8 --max-share 1 --diff-dir "$out/diff" "${pairs[@]}"
