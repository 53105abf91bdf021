#!/usr/bin/env bash
# A scene that leaves a required reference empty or a list too short does not start: the game
# exits with status 2 and names file, pointer, field and what is missing.
# run-broken-scene.sh FARM ASSETS
set -uo pipefail
farm="$1"; assets="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the scene in $1 and checks the exit status and that stderr holds each further argument.
expect_refused() {
  local scene="$1"; shift
  local status=0
  "$farm" --headless --assets "$assets" --data-dir "$work/data" --scene "$scene" --frames 2 \
    >"$work/out" 2>"$work/err" || status=$?
  if [ "$status" -ne 2 ]; then
    echo "FAIL: $scene exited with $status, not 2"; cat "$work/err"; exit 1
  fi
  for line in "$@"; do
    if ! grep -qF -- "$line" "$work/err"; then
      echo "FAIL: $scene: no line '$line' in:"; cat "$work/err"; exit 1
    fi
  done
  echo "ok: $scene refused"
}

# A progress bar without its slide.
cat >"$work/empty.json" <<'JSON'
{"objects": [
  {"name": "Bar", "active": false, "components": [
    {"type": "ProgressBarBehaviour", "MaskTransform": "./Mask#Transform"}],
   "children": [{"name": "Mask"}]}
]}
JSON
expect_refused "$work/empty.json" \
  "$work/empty.json: /objects/0/components/0/AnimationCurveBehaviour: field 'AnimationCurveBehaviour' (ref AnimationCurveBehaviour) is required: left empty"

# A sound manager short of effect channels, one of them left empty.
cat >"$work/short.json" <<'JSON'
{"objects": [
  {"name": "Sound", "components": [{"type": "SoundManager",
     "BackgroundAudio": "./Channel#AudioSource", "RepeatAudioSource": "./Channel#AudioSource",
     "AudioSources": ["./Channel#AudioSource", null, "./Channel#AudioSource"]}],
   "children": [{"name": "Channel", "components": [{"type": "AudioSource"}]}]}
]}
JSON
expect_refused "$work/short.json" \
  "$work/short.json: /objects/0/components/0/AudioSources: field 'AudioSources' (list of ref AudioSource): 3 entries, needs 5" \
  "$work/short.json: /objects/0/components/0/AudioSources/1: field 'AudioSources' (list of ref AudioSource) is required: entry 1 left empty"
