#!/usr/bin/env bash
# Pictures of Quorvela's windows, taken under a virtual X display: the splash, the main window,
# the credits dialog, the progress window, a deep topic, the find dialog and a word search's
# results, saved as PNG files in screenshots/, and the same on a screen at 2x in screenshots/2x/.
# Usage: scripts/screenshots.sh [build folder]   (default build/release, built when needed)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"

command -v Xvfb >/dev/null && command -v xauth >/dev/null && command -v convert >/dev/null ||
  scripts/install-deps.sh xvfb xauth imagemagick

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=OFF
fi
cmake --build "$build" --target quorvela quorvela-snapshots dados

mkdir -p screenshots/2x
rm -f screenshots/*.png screenshots/2x/*.png
# 96 dots per inch, the resolution the window designs are drawn for.
QT_FONT_DPI=96 xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
  env -u QT_QPA_PLATFORM "$build/bin/quorvela-snapshots" "$PWD/screenshots"
# Twice as many pixels for the same design: every window must look the same at twice the size.
QT_FONT_DPI=96 QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 2048x1536x24 -dpi 96" \
  env -u QT_QPA_PLATFORM "$build/bin/quorvela-snapshots" "$PWD/screenshots/2x"
ls screenshots/*.png screenshots/2x/*.png
