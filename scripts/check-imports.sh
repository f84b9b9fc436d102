#!/usr/bin/env bash
# Fails when a Windows program needs a DLL that Windows does not bring itself (a C++ runtime,
# winpthread, …): the programs must run on a Windows with nothing installed.
set -euo pipefail
# crypt32: Windows' certificate store, which libcurl's Schannel checks server certificates against.
system_dlls='^(kernel32|user32|advapi32|shell32|bcrypt|crypt32|msvcrt|ws2_32|ole32|ntdll|api-ms-win-[a-z0-9-]+)\.dll$'
status=0
for program in "$@"; do
  while read -r dll; do
    if ! [[ "${dll,,}" =~ $system_dlls ]]; then
      echo "$program precisa de $dll, que o Windows não traz" >&2
      status=1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
exit $status
