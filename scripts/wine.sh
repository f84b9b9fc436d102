#!/usr/bin/env bash
# Runs a Windows program under Wine without a display, in a Wine prefix of the project's own
# (build/wine unless QV_WINEPREFIX names another), made on first use.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${QV_WINEPREFIX:-$root/build/wine}"
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would ask on screen.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

wine=$(command -v wine64 || command -v wine || true)
if [ -z "$wine" ]; then
  echo "wine.sh: Wine não está instalado (scripts/install-deps.sh wine64 wine)" >&2
  exit 127
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Two tests started at once must not both make the prefix.
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$wine" wineboot -i </dev/null >/dev/null 2>&1 || true
      wineserver -w </dev/null >/dev/null 2>&1 || true
    fi
  ) 9>"$(dirname "$WINEPREFIX")/.wine.lock"
fi

# One server for a run of many short programs: it stays a minute after the last one ends
# instead of three seconds, and then ends by itself. It runs apart from this program's streams
# and session: a caller reading our output to its end (ctest, a pipe) must not wait that minute.
setsid wineserver -p60 </dev/null >/dev/null 2>&1 || true

exec "$wine" "$@"
