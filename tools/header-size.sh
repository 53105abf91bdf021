#!/usr/bin/env bash
# Preprocessed size of headers with the flags the build compiles game code with, and the heavy
# headers each one reaches. Usage: tools/header-size.sh [build dir] [header under src/ ...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
shift || true
headers=("$@")
if [ ${#headers[@]} -eq 0 ]; then
  headers=(minigames/carrots/Hole.h toolkit/DragBehaviour.h hub/FarmManager.h)
fi
db="$build/compile_commands.json"
[ -f "$db" ] || { echo "no $db: configure with CMAKE_EXPORT_COMPILE_COMMANDS" >&2; exit 1; }
# The command of one game source, without its output, its input and the precompiled header.
read -r -a flags < <(python3 - "$db" <<'EOF'
import json, shlex, sys
for c in json.load(open(sys.argv[1])):
    if "/src/minigames/" in c["file"] or "/src/shell/" in c["file"]:
        args = shlex.split(c["command"])
        out, skip = [], False
        for a in args[1:]:
            if skip:
                skip = False
                continue
            if a in ("-o", "-c", "-include"):
                skip = True
                continue
            if a == "-Winvalid-pch":
                continue
            out.append(a)
        print(" ".join(shlex.quote(a) for a in [args[0]] + out))
        break
EOF
)
[ ${#flags[@]} -gt 0 ] || { echo "no game source in $db" >&2; exit 1; }
printf '%-32s %9s %10s  %s\n' header lines bytes "reaches"
for h in "${headers[@]}"; do
  text=$(printf '#include "%s"\n' "$h" | "${flags[@]}" -E -x c++ -)
  lines=$(printf '%s\n' "$text" | wc -l)
  bytes=$(printf '%s\n' "$text" | wc -c)
  deps=$(printf '#include "%s"\n' "$h" | "${flags[@]}" -M -x c++ - | tr ' \\' '\n\n')
  heavy=""
  grep -q 'nlohmann/json\.hpp$' <<<"$deps" && heavy+="json.hpp "
  grep -q 'platform/core/Schema\.h$' <<<"$deps" && heavy+="Schema.h "
  grep -q '/SDL\.h$' <<<"$deps" && heavy+="SDL.h "
  printf '%-32s %9d %10d  %s\n' "$h" "$lines" "$bytes" "${heavy:--}"
done
