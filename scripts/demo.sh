#!/usr/bin/env bash
# The terminal's main job on one machine: a fresh prefix, the simulators that stand in
# for the host and the reader, the agent, and a POS (poscli) sending requests: the card
# requests, a download and a cheque inquiry, then a whole card sale (the chip card read,
# the customer's signature on the pad, the host's approval), its cancellation and a
# cash IC trade.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build scripts/setup.sh >/dev/null
bin=$PWD/build

# No display is needed: the customer windows are drawn off screen, and each ends by
# itself (the scripted card arrives, the pad's signature confirms itself).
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

start_and_read_port hostsim "$RIVARUVERO_PREFIX/hostsim.log" "$bin/tools/hostsim/hostsim" --port 0
host_port=$port

# The reader with its customer pad on COM1: a chip card for the sale and for its
# cancellation, then a cash IC card; the customer signs with two strokes.
"$bin/tools/readersim/readersim" --port 1 --scenario tools/readersim/scenario-sale.json \
  >"$RIVARUVERO_PREFIX/readersim.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "$RIVARUVERO_PREFIX/dosdevices/com1" ] && break; sleep 0.1; done
echo "readersim on COM1: $(head -1 "$RIVARUVERO_PREFIX/readersim.log")"

# Reader and pad are one device on COM1; above 50,000 won the customer signs on the pad,
# and the signature confirms itself one second after the pen is lifted.
scripts/seed-settings.sh IP=127.0.0.1 SNETPORT=$host_port TERMID=3148995292 SPORT1=COM1 SPORT2=COM1 \
  SICPADYN=사용안함 STOUCHSIGN=사용안함 NOCVM=5 POPUP=30 AUTOSIGN=1 SLNETPORT=

# The agent works in the prefix: the signature picture it is told to write
# ("./outfile.bmp") lands there.
start_and_read_port RivarUVEro "$RIVARUVERO_PREFIX/agent.log" env --chdir="$RIVARUVERO_PREFIX" "$bin/agent/RivarUVEro"
agent_port=$port

pos_out=$RIVARUVERO_PREFIX/poscli.out
pos() { echo; echo "### poscli $*"; "$bin/tools/poscli/poscli" --port "$agent_port" --timeout 60000 "$@" | tee "$pos_out" || true; }
field() { sed -n "s/^  $1 *\[\(.*\)\]$/\1/p" "$pos_out" | head -1; }

pos C1
pos C2
pos C3
pos T1 --term-id 3148995292 --mch-data RIVARUVERO --version 1009 --serial-no RIVARUVERO1009 --business-no 1234567890
pos CB --mch-data RIVARUVERO --bill1 1 --bill2 12345678 --bill3 123456 --bill4 01 --bill5 20261212 --bill6 123456 --bill7 100000

echo; echo "=== A card sale of 60,000 won: chip card, signature on the pad, approval"
pos F1 --mch-data SHOP-0001 --entry-mode I --installment 00 --amount 60000
au_no=$(field AuNo | tr -d ' ')
au_date=$(field TradeDate | cut -c1-8)

echo; echo "=== The same sale cancelled (approval $au_no of $au_date)"
pos F2 --mch-data SHOP-0001 --entry-mode I --installment 00 --amount 60000 --org-au-no "$au_no" --org-date "$au_date"

echo; echo "=== A cash IC trade of 12,000 won: account and PIN on the pad"
pos F3 --mch-data SHOP-0001 --amount 12000 --option1 0 --option2 0

echo
echo "The host saw:"; grep -v '^hostsim listening' "$RIVARUVERO_PREFIX/hostsim.log" | grep -E 'request|answer' || true
echo
echo "The reader saw (commands only):"; grep -E '^rx ' "$RIVARUVERO_PREFIX/readersim.log" | cut -c1-100 || true
echo
echo "prefix: $RIVARUVERO_PREFIX (logs of the agent and simulators are there)"
