#!/usr/bin/env bash
# Installs the Debian packages Quorvela needs to build, test and run, when any is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils  # pdftotext, for the tests that read the PDFs the reader writes
  libxml2-dev
  libcurl4-openssl-dev ca-certificates  # the library update: fetching law pages over HTTPS
  libssl-dev  # the https server the tests of the page fetch start on 127.0.0.1
  libsqlite3-dev  # the reader's own notes, marks and highlights
  qt6-translations-l10n  # Qt's own words (menus, dialogs, key names) in Portuguese
  clang libclang-rt-14-dev
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Instalando pacotes que faltam: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
