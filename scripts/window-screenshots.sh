#!/usr/bin/env bash
# Pictures of the customer windows for people to look at: each window is shown on a
# virtual X display (xvfb-run) with the Nanum fonts, against the simulated reader, and
# saved as NAME.png.
#
#   scripts/window-screenshots.sh [OUTPUT_DIR] [NAME...]
#
# OUTPUT_DIR defaults to build/screenshots; without names every window is taken
# ("build/tools/windowshots/windowshots --list" names them). BUILD_DIR picks the build.
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-build/screenshots}
[ $# -gt 0 ] && shift
build_dir=${BUILD_DIR:-build}

command -v xvfb-run >/dev/null || { echo "window-screenshots: needs xvfb-run (apt-get install xvfb)" >&2; exit 1; }
if ! fc-list 2>/dev/null | grep -qi nanum; then
  echo "window-screenshots: the Nanum fonts are missing (apt-get install fonts-nanum); Korean would not render" >&2
  exit 1
fi
[ -f "$build_dir/build.ninja" ] || cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build_dir" windowshots >/dev/null

mkdir -p "$out"
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1024x768x24" \
  "$build_dir/tools/windowshots/windowshots" --out "$out" "$@"
