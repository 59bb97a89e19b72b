#!/usr/bin/env bash
# Builds, tests and installs KALIMO from folders with accents in their names, as many
# Brazilian users' folders are, and checks that the installed programs speak and
# write their shortcut from a home folder with accents too:
#   the source in .../Área de trabalho/ação/kalimo (accents and blanks), built there
#   and its tests run (their temporary folders in .../pasta temporária);
#   installed with "cmake --install --prefix .../Conceição/kalimo";
#   the installed kalimo and criaicone run for a user whose home is .../João.
# Usage: bash tools/accented-paths.sh [WORK-DIR]  (default: a new temporary folder,
# removed afterwards unless KEEP=1).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

work=${1:-$(mktemp -d)}
# Open to all, as a home's folders are: one test runs as an ordinary user.
mkdir -p "$work" && chmod a+rx "$work"
[ $# -ge 1 ] || { [ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT; }
tree="$work/Área de trabalho/ação/kalimo"
prefix="$work/Conceição/kalimo"
home="$work/João"
fail() { echo "accented-paths: $*" >&2; exit 1; }

echo "== source and build in $tree"
mkdir -p "$tree"
if git -C "$source_dir" rev-parse --git-dir > /dev/null 2>&1; then
  git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    (cd "$source_dir" && xargs -0 tar cf - --no-recursion) | tar xf - -C "$tree"
else
  tar cf - -C "$source_dir" --exclude='./build*' . | tar xf - -C "$tree"
fi
(cd "$tree" && KALIMO_BUILD_DIR=build bash tools/setup.sh > "$work/build.log" 2>&1) ||
  { tail -30 "$work/build.log"; fail "the build failed"; }

echo "== tests of the accented build, with accented temporary folders"
mkdir -p "$work/pasta temporária"
(cd "$tree" && TMPDIR="$work/pasta temporária" KALIMO_BUILD_DIR=build bash tools/test.sh > "$work/test.log" 2>&1) ||
  { grep -E "Failed|FAILED" "$work/test.log" | head -30; fail "tests failed in $tree"; }
grep -E "tests passed" "$work/test.log"

echo "== install into $prefix"
cmake --install "$tree/build" --prefix "$prefix" > "$work/install.log" 2>&1 ||
  { tail -20 "$work/install.log"; fail "the install failed"; }
ini="$prefix/etc/kalimo/KALIMO.INI"
# The installed settings name no folder outright (the prefix's name cannot be misread
# in any code page): the program directory is relative to the programs.
grep -qxF "PGMKALIMO=../share/kalimo" "$ini" || fail "$ini does not name its data relative to the programs"

echo "== the installed programs, for a user in $home"
mkdir -p "$home"
empty="$work/sem-configuracao"
mkdir -p "$empty"
user_env=(env -u KALIMO_WINDIR -u XDG_CONFIG_HOME -u KALIMO_DATADIR HOME="$home" XDG_CONFIG_DIRS="$empty")

"${user_env[@]}" "$prefix/bin/kalimo" speak "olá, João" -w "$home/ola.wav" || fail "kalimo speak ended with $?"
size=$(stat -c %s "$home/ola.wav")
[ "$size" -gt 4000 ] || fail "kalimo speak wrote only $size bytes"
# Unsigned 8-bit silence is all 0x80: speech has other samples.
sound=$(tail -c +45 "$home/ola.wav" | tr -d '\200' | wc -c)
[ "$sound" -gt 1000 ] || fail "kalimo speak wrote silence"

printf 'type /usr/bin/env\nkey Enter\ntype Ação\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n' > "$home/keys.txt"
(cd "$home" && "${user_env[@]}" KALIMO_CONSOLE=headless KALIMO_AUDIO="file:$home/criaicone.wav" \
  KALIMO_KEYS="$home/keys.txt" KALIMO_SCREEN_DUMP="$home/screen.txt" XDG_DESKTOP_DIR="$home/Desktop" \
  "$prefix/bin/criaicone") || { cat "$home/screen.txt" 2>/dev/null; fail "criaicone ended with $?"; }
grep -q "Erro" "$home/screen.txt" && { cat "$home/screen.txt"; fail "criaicone reported an error"; }
# The launcher, this host's own kind of shortcut, named in UTF-8 inside and out.
grep -qx "Name=Ação" "$home/Desktop/Ação.desktop" 2>/dev/null || fail "criaicone wrote no shortcut"
size=$(stat -c %s "$home/criaicone.wav")
[ "$size" -gt 20000 ] || fail "criaicone said almost nothing ($size bytes of sound)"
echo "accented-paths: build, tests, install and a home with accents all speak"
