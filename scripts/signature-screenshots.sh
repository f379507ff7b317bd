#!/usr/bin/env bash
# Screenshots of the signature windows as a customer sees them: the pad windows with the
# pad's strokes mirrored, the touch window with a signature drawn. Needs xvfb-run and the
# Nanum fonts (xvfb fonts-nanum). PNGs go to the folder given (default build/screenshots).
#   scripts/signature-screenshots.sh [OUTDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
out=$(realpath -m "${1:-$build/screenshots}")

command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (apt-get install xvfb)"; exit 1; }
fc-list | grep -qi nanum || echo "warning: no Nanum font installed (apt-get install fonts-nanum); Korean may not render"
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target signshots >/dev/null

mkdir -p "$out"
xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$build/tools/signshots/signshots" "$out"
