#!/usr/bin/env bash
# The SDK's main job on the virtual cameras, from a fresh clone: installs what
# is missing (setup.sh), builds Release, lists the cameras, then acquires 100
# images at 1280 x 1024, saves them as PNG, draws a contact sheet and prints
# the summary. Output goes to demo/ (or the folder given).
set -euo pipefail
cd "$(dirname "$0")/.."

bash ./setup.sh
build=${KESTRAVON_RELEASE_BUILD_DIR:-build/release}
out=${1:-demo}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRAVON_BUILD_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target kestravon
kestravon="$build/tools/kestravon/kestravon"

"$kestravon" list
rm -rf "$out/frames"
"$kestravon" acquire --count 100 --width 1280 --height 1024 \
  --save "$out/frames" --format png --contact-sheet "$out/contact-sheet.png"
