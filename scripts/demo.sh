#!/usr/bin/env bash
# The terminal's main job on one machine: a fresh prefix, the simulators that stand in
# for the host and the reader, the agent, and a POS (poscli) sending requests.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build scripts/setup.sh >/dev/null
bin=$PWD/build

export QT_QPA_PLATFORM=offscreen
export RIVARUVERO_PREFIX=$(mktemp -d /tmp/rivaruvero-demo.XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT

# Starts a program in the background and waits for the line in which it names its port.
start_and_read_port() { # name logfile command...
  local name=$1 log=$2; shift 2
  "$@" >"$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do
    port=$(grep -o -m1 -E '127\.0\.0\.1:[0-9]+' "$log" | cut -d: -f2 || true)
    [ -n "$port" ] && { echo "$name on port $port"; return; }
    sleep 0.1
  done
  echo "$name did not start:"; cat "$log"; exit 1
}

host_port=0
if [ -x "$bin/tools/hostsim/hostsim" ]; then
  start_and_read_port hostsim "$RIVARUVERO_PREFIX/hostsim.log" "$bin/tools/hostsim/hostsim" --port 0
  host_port=$port
fi
if [ -x "$bin/tools/readersim/readersim" ]; then
  "$bin/tools/readersim/readersim" --port 1 >"$RIVARUVERO_PREFIX/readersim.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -e "$RIVARUVERO_PREFIX/dosdevices/com1" ] && break; sleep 0.1; done
  echo "readersim on COM1: $(head -1 "$RIVARUVERO_PREFIX/readersim.log")"
fi

scripts/seed-settings.sh IP=127.0.0.1 SNETPORT=$host_port TERMID=3148995292 SPORT1=COM1 SPORT2= \
  SICPADYN=사용안함 STOUCHSIGN=사용안함 NOCVM=5 SLNETPORT=

start_and_read_port RivarUVEro "$RIVARUVERO_PREFIX/agent.log" "$bin/agent/RivarUVEro"
agent_port=$port

pos() { echo; echo "### poscli $*"; "$bin/tools/poscli/poscli" --port "$agent_port" --timeout 60000 "$@" || true; }
pos C1
pos C2
pos C3
pos T1 --term-id 3148995292 --mch-data RIVARUVERO --version 1009 --serial-no RIVARUVERO1009 --business-no 1234567890
pos CB --mch-data RIVARUVERO --bill1 1 --bill2 12345678 --bill3 123456 --bill4 01 --bill5 20261212 --bill6 123456 --bill7 100000
pos F1 --mch-data RIVARUVERO --entry-mode I --installment 00 --amount 1004
echo
echo "The host saw:"; grep -v '^hostsim listening' "$RIVARUVERO_PREFIX/hostsim.log" 2>/dev/null | head -20 || true
echo
echo "The reader saw:"; head -20 "$RIVARUVERO_PREFIX/readersim.log" 2>/dev/null || true
echo
echo "prefix: $RIVARUVERO_PREFIX (logs of the agent and simulators are there)"
