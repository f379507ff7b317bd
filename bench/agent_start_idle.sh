#!/usr/bin/env bash
# The agent's start and its idle cost, measured (not a test):
#   - start: from exec to the "listening" line (the POS port open), against readersim
#     answering at once; the floor is the waits the reader link mandates on that path:
#     terminal information and self-protection each run reset (discard wait 100 ms, pause
#     after the reset 200 ms) and one request (discard wait 100 ms), 800 ms in all;
#   - idle CPU: user+system time of the agent over IDLE_SECONDS (default 10) once started;
#   - memory: resident set (VmRSS) and its peak (VmHWM) of the idle agent.
# Runs offscreen, then on a virtual display (xvfb-run) without and with a notification
# area (trayer), when those are installed.
#
#   bench/agent_start_idle.sh [RUNS]        (BUILD_DIR picks the build, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
idle_seconds=${IDLE_SECONDS:-10}
bin=$(cd "${BUILD_DIR:-build}" && pwd)
ninja -C "$bin" RivarUVEro readersim >/dev/null

measure() { # label
  local label=$1 prefix pids=() starts=()
  prefix=$(mktemp -d /tmp/rivaruvero-bench.XXXXXX)
  export RIVARUVERO_PREFIX=$prefix
  "$bin/tools/readersim/readersim" --port 3 >"$prefix/readersim.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -e "$prefix/dosdevices/com3" ] && break; sleep 0.05; done
  scripts/seed-settings.sh SPORT1=COM3 >/dev/null
  local agent=""
  for run in $(seq "$runs"); do
    local log=$prefix/agent-$run.log t0 t1
    t0=$EPOCHREALTIME
    "$bin/agent/RivarUVEro" >"$log" 2>&1 &
    agent=$!
    until grep -q 'listening' "$log" 2>/dev/null; do
      kill -0 "$agent" 2>/dev/null || { echo "$label: the agent ended:"; cat "$log"; exit 1; }
      sleep 0.001
    done
    t1=$EPOCHREALTIME
    starts+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.0f", (b - a) * 1000 }')")
    if [ "$run" -lt "$runs" ]; then kill "$agent"; wait "$agent" || true; fi
  done
  # The last agent stays up: its idle cost.
  sleep 1
  local ticks=$(getconf CLK_TCK) before after
  before=$(awk '{ print $14 + $15 }' "/proc/$agent/stat")
  sleep "$idle_seconds"
  after=$(awk '{ print $14 + $15 }' "/proc/$agent/stat")
  local rss hwm
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$agent/status")
  hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$agent/status")
  printf '%-28s start ms: %s (floor 800)\n' "$label" "${starts[*]}"
  printf '%-28s idle CPU: %d ticks of 1/%d s over %d s (%.2f %% of a core)\n' "" "$((after - before))" "$ticks" \
    "$idle_seconds" "$(awk -v t=$((after - before)) -v hz="$ticks" -v s="$idle_seconds" 'BEGIN { print 100 * t / hz / s }')"
  printf '%-28s memory: VmRSS %d KiB, VmHWM %d KiB\n' "" "$rss" "$hwm"
  kill "$agent" "${pids[@]}" 2>/dev/null || true
  wait "$agent" "${pids[@]}" 2>/dev/null || true
  rm -rf "$prefix"
}

if [ "${RZ_BENCH_INNER:-}" = offscreen ]; then
  QT_QPA_PLATFORM=offscreen measure "offscreen"
  exit
elif [ "${RZ_BENCH_INNER:-}" = display ]; then
  unset QT_QPA_PLATFORM
  measure "display, no tray (stand-in)"
  if command -v trayer >/dev/null; then
    trayer --edge top --align right --widthtype request --height 32 >/dev/null 2>&1 &
    tray=$!
    sleep 1
    measure "display with trayer"
    kill "$tray" 2>/dev/null || true
  fi
  exit
fi
RZ_BENCH_INNER=offscreen bash "$0" "$runs"
if command -v xvfb-run >/dev/null; then
  RZ_BENCH_INNER=display xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$runs"
else
  echo "(no xvfb-run: the display measures are skipped)"
fi
