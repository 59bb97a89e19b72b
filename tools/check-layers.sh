#!/usr/bin/env bash
# Checks that every folder of src/ includes only its own folder and the folders
# below it. The order is written here once, lowest first; folders on one line are
# peers and do not include each other. The synthesizer library under engines/ stands
# alone: it includes nothing of src/.
#
# Two folders have rules of their own. formats, the bottom, is host-free: byte and
# text formats only, so its headers are the C++ standard library's (no header with a
# '.' or a '/' in its name: no system, SDL or speech header) and it opens no file,
# starts nothing, reads no environment; everything it reads comes in as bytes, which
# is what lets it be fuzzed and tested without a host. platform is the only folder
# that knows the host: no other folder includes a system header.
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

while IFS=: read -r file line text; do
  echo "$file:$line: formats is host-free, but this includes a host header: $text"
  status=1
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<[^>]*[./][^>]*>' src/formats || true)
while IFS=: read -r file line text; do
  echo "$file:$line: formats is host-free, but this reaches the host: $text"
  status=1
done < <(grep -rnE '\b(fopen|freopen|getenv|system|popen|fork|exec[lv]p?|stat)[[:space:]]*\(|\bstd::((i|o)?fstream|filesystem)\b' src/formats | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)
while IFS=: read -r file line text; do
  echo "$file:$line: only platform includes a system header: $text"
  status=1
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd|windows|fcntl|dirent|dlfcn|pthread|SDL2?/|sys/|fontconfig/|espeak|libspeechd)' src --exclude-dir=platform || true)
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
