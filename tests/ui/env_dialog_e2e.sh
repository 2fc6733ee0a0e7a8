#!/usr/bin/env bash
# The environment dialog in the running program on a real X server (Xvfb), driven by real input
# events (xdotool): open it with its accelerator, change the initial speed and the display mode,
# save, close; run the speed test; restart the program and find both settings kept.
# The clicks aim at the controls' places in the dialog's fixed layout with the packaged fonts:
# the tabs and the display mode from the top, the speed from the foot.
# Usage: env_dialog_e2e.sh TAVY TAVY_CLI
set -euo pipefail
tavy=$1
cli=$2

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" bash "$0" "$@"
fi

home=$(mktemp -d)
mkdir -m 700 "$home/run"
pid=
start() {
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run SDL_AUDIODRIVER=dummy \
    QT_QPA_PLATFORM=xcb "$tavy" >>"$home/log" 2>&1 &
  pid=$!
}
stop() {
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
finish() {
  stop
  rm -rf "$home"
}
trap finish EXIT
phase=starting
fail() {
  echo "env_dialog_e2e: $1 ($phase); the program said:" >&2
  cat "$home/log" >&2
  exit 1
}
# The first visible window whose name matches, within 30 s.
window() {
  local found=
  for _ in $(seq 60); do
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -n "$found" ] && break
    sleep 0.5
  done
  [ -n "$found" ] || fail "no window '$1'"
  echo "$found"
}
gone() {
  for _ in $(seq 20); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.25
  done
  fail "window '$1' still open"
}
# The environment command by its accelerator, pressed again until the dialog shows: a window that
# has only just appeared may not take keys yet.
open_env() {
  local found=
  for _ in $(seq 30); do
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    xdotool key --window "$main" alt+e
    sleep 0.5
    found=$(xdotool search --onlyvisible --name '環境設定' 2>/dev/null | head -n 1) || true
    [ -n "$found" ] && break
  done
  [ -n "$found" ] || fail "the environment dialog did not open"
  echo "$found"
}
click() { # WINDOW X Y
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.3
}

start
main=$(window '^TAVY-Pro')
env=$(open_env)

phase="editing the speed and the display mode"
# Tab 発信設定: the initial speed typed as 120. Its row is the third from the dialog's foot.
eval "$(xdotool getwindowgeometry --shell "$env")"
click "$env" 150 $((HEIGHT - 114))
xdotool key End BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 100 120
xdotool key Tab
# Tab 表示他: display mode 小文字.
click "$env" 388 22
click "$env" 41 125
# 設定保存(&S), answered Yes (the default button), then OK (the default button) closes.
xdotool key alt+s
window '確認' >/dev/null
xdotool key Return
gone '確認'
xdotool key Return
gone '環境設定'

stored=$home/.config/TESSIL/TAVY.conf
grep -qx 'ToneSpd=120' "$stored" || fail "ToneSpd=120 not saved"
grep -qx 'DispMod=1' "$stored" || fail "DispMod=1 not saved"

phase="the speed test"
# The speed test from the dialog: the program plays it and stays responsive.
env=$(open_env)
click "$env" 40 22
xdotool key alt+t
sleep 8
kill -0 "$pid" 2>/dev/null || fail "the program ended during the speed test"
xdotool key Return
gone '環境設定'
stop

# A restart loads both settings as stored.
phase=restarting
start
window '^TAVY-Pro' >/dev/null
loaded=$("$cli" settings --config "$home/.config")
grep -qx 'ToneSpd=120' <<<"$loaded" || fail "ToneSpd not loaded back"
grep -qx 'DispMod=1' <<<"$loaded" || fail "DispMod not loaded back"
echo "env_dialog_e2e: saved and loaded back ToneSpd=120, DispMod=1; speed test ran"
