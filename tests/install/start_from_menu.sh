#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Opens FILE the way a file manager does: runs the Exec line of the desktop entry DESKTOP with %f
# replaced by FILE, on an X server of its own (Xvfb), with a fresh home, and checks that the main
# window "TAVY-Pro ..." appears and the program keeps running. Then ends the program.
# Usage: start_from_menu.sh DESKTOP FILE   (the entry's program is looked up in PATH)
set -euo pipefail
desktop=$1
file=$2

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" bash "$0" "$@"
fi

# The Exec line split into words; the field codes of a file or URL take FILE, the others go.
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | head -n 1)
read -r -a words <<<"$exec_line"
command=()
for word in "${words[@]}"; do
  case $word in
  %f | %F | %u | %U) command+=("$file") ;;
  %*) ;;
  *) command+=("$word") ;;
  esac
done
echo "start_from_menu: ${command[*]}"

home=$(mktemp -d)
log=$home/program.log
mkdir -m 700 "$home/run"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run SDL_AUDIODRIVER=dummy \
  QT_QPA_PLATFORM=xcb "${command[@]}" >"$log" 2>&1 &
pid=$!
finish() {
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$home"
}
trap finish EXIT

said() {
  echo "start_from_menu: $1; the program said:"
  cat "$log"
  exit 1
}
# Up to 60 s for the window, looking twice a second; a program that ends before fails at once.
window=
for _ in $(seq 120); do
  kill -0 "$pid" 2>/dev/null || said "the program ended without a window"
  window=$(xdotool search --onlyvisible --name '^TAVY-Pro' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || said "no window 'TAVY-Pro' within 60 s"
echo "start_from_menu: window '$(xdotool getwindowname "$window")'"
sleep 2
kill -0 "$pid" 2>/dev/null || said "the program ended on its own"
