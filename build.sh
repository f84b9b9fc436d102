#!/usr/bin/env bash
# Quorvela's entry points:
#   ./build.sh run      install what is missing, build, start the reader on the bundled data
#   ./build.sh test     install what is missing, build with sanitizers, run every test and the fuzzers
#   ./build.sh windows  install what is missing, make the Windows prefix (scripts/windows-prefix.sh),
#                       cross-build quorvela-dados.exe and the tests of platform/, datasets/, notes/
#                       and tools/ for Windows, run them under Wine, and check that the Windows tool
#                       answers as the Linux one does
#   ./build.sh package  install what is missing, build for release, write build/quorvela_<version>_<arch>.deb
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
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DQV_SANITIZE=ON -DQV_WERROR=ON -DQV_BENCH=ON
  cmake --build build/test -j "$jobs"
  QT_QPA_PLATFORM=offscreen ctest --test-dir build/test --output-on-failure -j "$jobs"
  scripts/fuzz.sh "${QV_FUZZ_SECONDS:-100}"  # seconds in all, shared out among the targets
}

# The Windows prefix (scripts/windows-prefix.sh) is built from Debian's sources: apt-get source
# needs dpkg-dev, SQLite's one-file source is made with make and tclsh, libcurl's gzip is zlib's.
windows_packages=(g++-mingw-w64-x86-64-posix googletest wine64 wine dpkg-dev xz-utils make tcl libz-mingw-w64-dev)

run_windows() {
  local started=$SECONDS
  scripts/install-deps.sh "${windows_packages[@]}"
  local prefix
  # The reader's windows are not in this build yet: without the Qt tarball beside the clone the
  # prefix goes without Qt rather than building it for an hour.
  prefix=$(scripts/windows-prefix.sh --sem-qt-se-faltar)
  # A build folder made against another prefix would keep finding that one's libraries.
  if ! grep -qxF "QV_WINDOWS_PREFIX:PATH=$prefix" build/windows/CMakeCache.txt 2>/dev/null; then
    rm -f build/windows/CMakeCache.txt
  fi
  # -O2: MinGW's g++ 12 warns wrongly at -O3 about overlapping copies inside std::string.
  cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DQV_GUI=OFF -DQV_BENCH=OFF -DQV_WERROR=ON \
    -DQV_WINDOWS_PREFIX:PATH="$prefix"
  cmake --build build/windows -j "$jobs"
  scripts/check-imports.sh build/windows/bin/*.exe
  ctest --test-dir build/windows --output-on-failure -j "$jobs"
  # The Linux tool to compare with: the test build's when there is one, else a plain one.
  local linux_tool=build/test/bin/quorvela-dados
  if [ ! -x "$linux_tool" ]; then
    cmake -S . -B build/host -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_GUI=OFF -DQV_TESTS=OFF -DQV_BENCH=OFF
    cmake --build build/host --target quorvela-dados dados
    linux_tool=build/host/bin/quorvela-dados
  fi
  scripts/same-answers.sh "$linux_tool" build/windows/bin/quorvela-dados.exe build/windows/bin/dados
  echo "Windows: compilado e testado sob Wine em $((SECONDS - started)) s"
}

# The Debian package: Release with Debian's hardening flags, made by CPack, checked by lintian.
make_package() {
  scripts/install-deps.sh dpkg-dev file lintian desktop-file-utils appstream
  local flags
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  flags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
  cmake --build build/package -j "$jobs"
  rm -f build/quorvela_*.deb
  cpack --config build/package/CPackConfig.cmake -B build
  rm -rf build/_CPack_Packages
  local deb
  deb=$(ls build/quorvela_*.deb)
  lintian --fail-on error "$deb"
  echo "Pacote: $deb (instale com: apt install ./$deb)"
}

case "${1:-}" in
  run) run_reader ;;
  test) run_tests ;;
  windows) run_windows ;;
  package) make_package ;;
  *)
    echo "Uso: ./build.sh run | test | windows | package" >&2
    exit 2
    ;;
esac
