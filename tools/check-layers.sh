#!/usr/bin/env bash
# Checks that every folder of src/ includes only its own folder and the folders
# below it. The order is written here once, lowest first; folders on one line are
# peers and do not include each other. The synthesizer library under engines/ stands
# alone: it includes nothing of src/.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(
  "formats"
  "platform"
  "settings"
  "console"
  "audio"
  "tts"
  "servers"
  "sound"
  "diphone"
  "vocabulary"
  "speech"
  "chooser"
  "app cli"
)

declare -A level
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do level[$folder]=$i; done
done

status=0
for dir in src/*/; do
  folder=$(basename "$dir")
  if [ -z "${level[$folder]+x}" ]; then
    echo "src/$folder has no place in the layer order (tools/check-layers.sh)"
    status=1
    continue
  fi
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z_0-9]+)\/.*/\1/' <<< "$text")
    [ "$target" = "$folder" ] && continue
    if [ -z "${level[$target]+x}" ]; then continue; fi
    if [ "${level[$target]}" -ge "${level[$folder]}" ]; then
      echo "$file:$line: $folder includes $target, which is not below it"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_0-9]+/' "$dir" || true)
done

# Inside src/platform the backends stand side by side: the window (sdl), the terminal,
# the Windows host (win32) and the headless test world. None includes another; the
# common files of src/platform choose between them.
backends=(sdl terminal win32 headless)
for backend in "${backends[@]}"; do
  [ -d "src/platform/$backend" ] || continue
  for other in "${backends[@]}"; do
    [ "$other" = "$backend" ] && continue
    while IFS= read -r hit; do
      echo "$hit: the $backend backend includes the $other backend"
      status=1
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/'"$other"'/' "src/platform/$backend" || true)
  done
done

if [ -d engines ]; then
  while IFS= read -r hit; do
    echo "$hit: the synthesizer library includes a file of src/"
    status=1
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"('"$(ls src | paste -sd'|')"')/' engines || true)
fi

[ $status -eq 0 ] && echo "layer order kept"
exit $status
