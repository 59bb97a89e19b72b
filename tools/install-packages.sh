#!/usr/bin/env bash
# Installs the Debian packages named that are not installed yet; nothing when all are.
# NAME:ARCH enables that architecture first when it is not.
#
#   tools/install-packages.sh PACKAGE...
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  # A package of another architecture (wine32:i386) needs that architecture enabled.
  for p in "${missing[@]}"; do
    case "$p" in
      *:*) arch=${p##*:}
           [ "$arch" = "$(dpkg --print-architecture)" ] || dpkg --print-foreign-architectures | grep -qx "$arch" ||
             "${sudo_cmd[@]}" dpkg --add-architecture "$arch" ;;
    esac
  done
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
