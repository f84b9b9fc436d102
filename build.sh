#!/usr/bin/env bash
# Quorvela's two entry points:
#   ./build.sh run    install what is missing, build, start the reader on the bundled data
#   ./build.sh test   install what is missing, build with sanitizers, run every test and the fuzzers
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc 2>/dev/null || echo 2)

run_reader() {
  scripts/install-deps.sh
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=OFF
  cmake --build build/release --target quorvela quorvela-dados dados
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Quorvela precisa de uma tela gráfica (DISPLAY ou WAYLAND_DISPLAY não definido); o programa foi compilado em build/release/bin/quorvela." >&2
    exit 1
  fi
  exec build/release/bin/quorvela
}

run_tests() {
  scripts/install-deps.sh
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DQV_SANITIZE=ON -DQV_WERROR=ON
  cmake --build build/test -j "$jobs"
  QT_QPA_PLATFORM=offscreen ctest --test-dir build/test --output-on-failure -j "$jobs"
  scripts/fuzz.sh "${QV_FUZZ_SECONDS:-25}"
}

case "${1:-}" in
  run) run_reader ;;
  test) run_tests ;;
  *)
    echo "Uso: ./build.sh run | test" >&2
    exit 2
    ;;
esac
