#!/usr/bin/env bash
# The terminal's main job on one machine, in a fresh prefix: the host simulator, the reader
# simulator (reader and customer pad in one device), the receipt printer capture and the
# agent RivarUVEro itself, started as a user starts it (on the user's display, or on a
# virtual one). A POS (poscli) then sends the card requests, a terminal download, a cheque
# inquiry, a credit sale signed on the pad, its cancellation, a cash receipt and a cash IC
# trade; once the agent is idle, its manual trade (manualtrade, the same dialog and code) runs
# a credit sale whose receipt is printed. The agent is ended as a user ends it (SIGTERM, the
# same clean end as "종료"). Nothing waits for a person; the prefix stays for a look.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Building (scripts/setup.sh)..."
BUILD_DIR=build scripts/setup.sh >/dev/null
bin=$PWD/build
started=$SECONDS

export RIVARUVERO_PREFIX=$(mktemp -d /tmp/rivaruvero-demo.XXXXXX)
P=$RIVARUVERO_PREFIX
TERMID=3148995292
READER_COM=1
PRINTER_COM=7

# Background programs, ended on every way out: the agent first, then the printer and the
# simulators.
pids=()
printer_pid=
agent_pid=
agent_wrapper=
cleanup() {
  local status=$?
  trap - EXIT INT TERM
  stop_agent >/dev/null 2>&1 || true
  if [ -n "$agent_wrapper" ]; then kill -TERM "$agent_wrapper" 2>/dev/null || true; fi
  local i
  if [ -n "$printer_pid" ]; then kill -TERM "$printer_pid" 2>/dev/null || true; fi
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill -TERM "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Waits up to S seconds for a line matching PATTERN in LOG while PID lives.
wait_for_line() { # pid log pattern seconds
  local pid=$1 log=$2 pattern=$3 tenths=$(( $4 * 10 ))
  for ((; tenths > 0; tenths--)); do
    grep -q -E "$pattern" "$log" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q -E "$pattern" "$log" 2>/dev/null
}
port_in() { grep -o -m1 -E '127\.0\.0\.1:[0-9]+' "$1" | cut -d: -f2; }
fail() { echo "demo: $1"; [ -n "${2:-}" ] && sed 's/^/  | /' "$2"; exit 1; }

# Ends the agent with SIGTERM, as the session's end or `kill PID` would, and waits for it;
# agent_status holds its exit status.
agent_status=
stop_agent() {
  [ -n "$agent_pid" ] || return 0
  local pid=$agent_pid
  agent_pid=
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "demo: RivarUVEro did not end within 10 s of SIGTERM; killed"
    kill -KILL "$pid" 2>/dev/null || true
  fi
  agent_status=0
  wait "$agent_wrapper" 2>/dev/null || agent_status=$?
  agent_wrapper=
}

echo; echo "=== The simulators and the printer (prefix $P)"
"$bin/tools/hostsim/hostsim" --port 0 --record "$P/hostsim-record.txt" >"$P/hostsim.log" 2>&1 &
pids+=($!)
wait_for_line $! "$P/hostsim.log" 'listening on 127' 10 || fail "hostsim did not start:" "$P/hostsim.log"
host_port=$(port_in "$P/hostsim.log")
echo "hostsim: the host on 127.0.0.1:$host_port"

# Reader and pad in one device: chip cards for the POS sale, its cancellation and the
# manual sale, a cash IC card in between; the customer signs with two strokes.
"$bin/tools/readersim/readersim" --port $READER_COM --scenario tools/readersim/scenario-demo.json \
  --record "$P/readersim-record.txt" >"$P/readersim.log" 2>&1 &
pids+=($!)
wait_for_line $! "$P/readersim.log" 'ready at' 10 || fail "readersim did not start:" "$P/readersim.log"
grep -m1 'ready at' "$P/readersim.log"

"$bin/tools/printercap/printercap" --port $PRINTER_COM --record "$P/printer-bytes.bin" \
  --text "$P/receipt.txt" --png "$P/receipt.png" >"$P/printercap.log" 2>&1 &
printer_pid=$!
wait_for_line $printer_pid "$P/printercap.log" 'ready at' 10 || fail "printercap did not start:" "$P/printercap.log"
grep -m1 'ready at' "$P/printercap.log"

# The settings: the POS path reads the host port and pad options as text (SNETPORT,
# SICPADYN, STOUCHSIGN), the manual trade as numbers (NETPORT, ICPADYN, TOUCHSIGN).
# Above NOCVM (x 10,000 won) the customer signs; AUTOSIGN confirms the signature one
# second after the pen is lifted. SLNETPORT empty: the agent picks a free POS port.
scripts/seed-settings.sh IP=127.0.0.1 SNETPORT=$host_port NETPORT=$host_port TERMID=$TERMID \
  SPORT1=COM$READER_COM SPORT2=COM$READER_COM SICPADYN=사용안함 STOUCHSIGN=사용안함 ICPADYN=0 TOUCHSIGN=0 \
  NOCVM=5 POPUP=30 AUTOSIGN=1 SPRINTPORT=COM$PRINTER_COM SLNETPORT=
# The shop's details the receipt prints, as the settings dialog's download keeps them
# (the POS's download T1 does not store them).
scripts/seed-settings.sh "DOWN:SHPNM=리바르 모의상점" DOWN:BSNNO=1234567890 \
  "DOWN:SHPADE=서울특별시 중구 세종대로 110" DOWN:PRENM=홍길동 DOWN:SHPTEL=02-1234-5678

# The agent as a user starts it, in the prefix (the signature picture "./outfile.bmp"
# lands there): on the user's display, else on a virtual one, where without a
# notification area it shows its small stand-in window. The customer windows appear on
# that display and end by themselves. The agent and its display run in a session of their
# own, so that a Ctrl-C at the terminal does not take the display from under the agent:
# the demo's way out ends the agent with SIGTERM in every case.
echo; echo "=== The agent"
# The agent writes its process id first thing (the launchers in between keep their own).
run_agent=(sh -c 'echo $$ >"$0"; exec "$1"' "$P/agent.pid" "$bin/agent/RivarUVEro")
if [ -n "${DISPLAY:-}" ]; then
  where="the display $DISPLAY"
elif command -v xvfb-run >/dev/null && command -v xauth >/dev/null; then
  where="a virtual display (xvfb-run)"
  run_agent=(xvfb-run -a -e "$P/xvfb.log" "${run_agent[@]}")
else
  where="no display (xvfb-run or xauth is missing: the windows are drawn off screen)"
  run_agent=(env QT_QPA_PLATFORM=offscreen "${run_agent[@]}")
fi
(cd "$P" && exec setsid -w "${run_agent[@]}") >"$P/agent.log" 2>&1 &
agent_wrapper=$!
for _ in $(seq 100); do [ -s "$P/agent.pid" ] && break; kill -0 $agent_wrapper 2>/dev/null || break; sleep 0.1; done
[ -s "$P/agent.pid" ] || fail "the agent did not start:" "$P/agent.log"
agent_pid=$(cat "$P/agent.pid")
wait_for_line "$agent_pid" "$P/agent.log" 'RivarUVEro listening on' 60 || fail "the agent did not start:" "$P/agent.log"
agent_port=$(port_in "$P/agent.log")
echo "RivarUVEro (pid $agent_pid) on $where: $(grep -m1 'RivarUVEro listening' "$P/agent.log")"

# The files of the day the agent started.
activity_log=$(ls "$P"/drive_c/Zezer/Log/ZezerAuth*.log | head -1)
scr_history=$(ls "$P"/drive_c/Zezer/Scr/Zezer*.bin | head -1)
echo
echo "Its start asked the reader for the terminal information and the self-protection check;"
echo "the activity log (${activity_log#"$P/"}):"
iconv -f CP949 -t UTF-8 "$activity_log" | paste - - | sed 's/^/  /'
echo "the self-protection history (${scr_history#"$P/"}):"
iconv -f CP949 -t UTF-8 "$scr_history" | sed 's/^/  /'

# poscli prints the reply field by field; fields left blank are not shown here (the whole
# reply is in poscli.out of the prefix).
pos_out=$P/poscli.out
pos() {
  echo; echo "### poscli $*"
  "$bin/tools/poscli/poscli" --port "$agent_port" --timeout 60000 "$@" >"$pos_out.last" 2>&1 || true
  cat "$pos_out.last" >>"$pos_out"
  grep -v -E '\[ *\]$' "$pos_out.last" || true
}
field() { sed -n "s/^  $1 *\[\(.*\)\]$/\1/p" "$pos_out.last" | head -1; }

echo; echo "=== The POS: card requests, a terminal download, a cheque inquiry"
pos C1
pos C2
pos C3
pos T1 --term-id $TERMID --mch-data RIVARUVERO --version 1009 --serial-no RIVARUVERO1009 --business-no 1234567890
pos CB --mch-data RIVARUVERO --bill1 1 --bill2 12345678 --bill3 123456 --bill4 01 --bill5 20261212 --bill6 123456 --bill7 100000

echo; echo "=== The POS: a credit sale of 60,000 won (chip card, signature on the pad, approval)"
pos F1 --mch-data SHOP-0001 --entry-mode I --installment 00 --amount 60000
au_no=$(field AuNo | tr -d ' ')
au_date=$(field TradeDate | cut -c1-8)
[ -n "$au_no" ] || fail "the sale got no approval number:" "$pos_out.last"

echo; echo "=== The POS: the same sale cancelled (approval $au_no of $au_date)"
pos F2 --mch-data SHOP-0002 --entry-mode I --installment 00 --amount 60000 --org-au-no "$au_no" --org-date "$au_date"

echo; echo "=== The POS: a cash receipt of 15,000 won to a person, the phone number typed at the POS (no card)"
pos H3 --mch-data SHOP-0003 --entry-mode K --amount 15000 --purpose 1 --id-number 01012345678

echo; echo "=== The POS: a cash IC trade of 12,000 won (account and PIN on the pad)"
pos F3 --mch-data SHOP-0004 --amount 12000 --option1 0 --option2 0

# The agent is idle now (every reply is in): the manual trade has the reader to itself. Its
# message boxes go to stderr (--offscreen), so that none waits for a person; the Qt
# platform's notes are left out.
echo; echo "=== The manual trade: a credit sale of 75,000 won in 3 instalments, the receipt on COM$PRINTER_COM"
echo "### manualtrade credit --amount 75000 --installment 03 --offscreen"
(cd "$P" && timeout 90 "$bin/tools/manualtrade/manualtrade" credit --amount 75000 --installment 03 --offscreen) 2>&1 \
  | { grep -v -E '^(QStandardPaths: |This plugin does not support)' || true; } | sed 's/^/  /' \
  || fail "the manual trade failed"
wait_for_line $printer_pid "$P/printercap.log" '\[cut\]' 10 || fail "no receipt reached the printer:" "$P/printercap.log"
sleep 0.5  # the feed after the cut
kill -TERM $printer_pid
wait $printer_pid || true
printer_pid=  # ended and reaped: never signalled again
echo
echo "The receipt (as printercap received it):"
sed 's/^/  | /' "$P/receipt.txt"
echo "The picture of the paper roll: $P/receipt.png"
echo "The activity log's sections now: $(iconv -f CP949 -t UTF-8 "$activity_log" | grep -E '^-----' | tr '\n' ' ')"

echo; echo "=== The agent ended with SIGTERM, as at the end of the session"
stop_agent
echo "RivarUVEro ended with exit status $agent_status"

echo
echo "The host received (hostsim):"
grep -E '^\[[0-9]+\] .* request ' "$P/hostsim.log" | sed 's/^/  /' || true
echo "The reader received, by command (readersim):"
grep -E '^rx ' "$P/readersim.log" | awk '{print $2, $3}' | sort | uniq -c | sed 's/^ */  /' || true
echo
echo "Run time after the build: $((SECONDS - started)) s. Everything stays in $P:"
echo "  activity log             $activity_log"
echo "  self-protection history  $scr_history"
echo "  receipt picture          $P/receipt.png"
echo "  receipt text, bytes      $P/receipt.txt, $P/printer-bytes.bin"
echo "  signature picture        $P/outfile.bmp"
echo "  host simulator record    $P/hostsim-record.txt (log: hostsim.log)"
echo "  reader simulator record  $P/readersim-record.txt (log: readersim.log)"
echo "  agent, POS and printer   agent.log, poscli.out, printercap.log"
