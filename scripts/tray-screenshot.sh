#!/usr/bin/env bash
# A picture of the agent's tray menu as a user opens it: a virtual X display (xvfb-run)
# with a small notification area (trayer), the simulated reader and the real agent, a
# right click on the agent's icon, and the top right corner of the screen saved as
# tray-menu.png (trayer-icon.png: the icon alone).
#
#   scripts/tray-screenshot.sh [OUTPUT_DIR]
#
# OUTPUT_DIR defaults to build/screenshots; BUILD_DIR picks the build. Needs xvfb, trayer,
# xdotool and fonts-nanum (scripts/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${RZ_TRAY_INNER:-}" != 1 ]; then
out=${1:-build/screenshots}
build_dir=${BUILD_DIR:-build}
missing=()
for tool in xvfb-run:xvfb trayer:trayer xdotool:xdotool; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool##*:}")
done
fc-list 2>/dev/null | grep -qi nanum || missing+=(fonts-nanum)
if [ ${#missing[@]} -gt 0 ]; then
  echo "tray-screenshot: missing ${missing[*]} (apt-get install ${missing[*]}, or run scripts/setup.sh)" >&2
  exit 1
fi
[ -f "$build_dir/build.ninja" ] || cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build_dir" RivarUVEro readersim windowshots >/dev/null
mkdir -p "$out"
out=$(cd "$out" && pwd)
bin=$(cd "$build_dir" && pwd)

prefix=$(mktemp -d /tmp/rivaruvero-tray.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
fi

# Runs inside the virtual display.
inner() {
  set -euo pipefail
  pids=()
  trap 'kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true' EXIT
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
    --transparent false --tint 0x404040 >"$prefix/trayer.log" 2>&1 &
  pids+=($!)
  "$bin/tools/readersim/readersim" --port 3 >"$prefix/readersim.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -e "$prefix/dosdevices/com3" ] && break; sleep 0.1; done
  scripts/seed-settings.sh SPORT1=COM3 >/dev/null
  "$bin/agent/RivarUVEro" >"$prefix/agent.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do grep -q 'listening' "$prefix/agent.log" && break; sleep 0.1; done
  grep -q 'listening' "$prefix/agent.log" || { echo "tray-screenshot: the agent did not start:" >&2; cat "$prefix/agent.log" >&2; exit 1; }

  # The notification area holds the agent's icon (it grows from nothing to the icon's width).
  local panel
  panel=$(xdotool search --name '^panel$' | head -1)
  [ -n "$panel" ] || { echo "tray-screenshot: trayer's panel is not up" >&2; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$panel")"
  [ "$WIDTH" -gt 1 ] || { echo "tray-screenshot: no icon in the notification area" >&2; cat "$prefix/agent.log" >&2; exit 1; }
  "$bin/tools/windowshots/windowshots" --grab-screen "$out/tray-icon.png" --region "$((X - 40)),0,$((WIDTH + 40)),$((HEIGHT + 8))" >/dev/null
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  sleep 1
  "$bin/tools/windowshots/windowshots" --grab-screen "$out/tray-menu.png" --region "$((X + WIDTH - 220)),0,220,140" >/dev/null
  echo "$out/tray-menu.png	the tray menu opened on the icon"
  echo "$out/tray-icon.png	the agent's icon in the notification area"
}
if [ "${RZ_TRAY_INNER:-}" = 1 ]; then
  inner
  exit
fi
export prefix bin out RIVARUVERO_PREFIX=$prefix RZ_TRAY_INNER=1
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1024x768x24" bash "$0"
