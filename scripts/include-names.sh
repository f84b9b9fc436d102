#!/usr/bin/env bash
# Every header of the project is included by its file name alone ("dataset.h"): a target sees
# only its own folder and those of the targets it links, so a lower layer cannot reach a
# higher one. Rewrites the quoted includes of the files given (default: the whole tree).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  files=("$@")
fi
sed -i -E \
  -e 's|^([[:space:]]*#[[:space:]]*include[[:space:]]+")platform/richedit/unicode\.h"|\1utf16.h"|' \
  -e 's|^([[:space:]]*#[[:space:]]*include[[:space:]]+")[^"]*/([^"/]+")|\1\2|' \
  "${files[@]}"
