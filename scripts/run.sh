#!/usr/bin/env bash
# Installs what Pictova needs, builds it in release mode and starts it with
# the arguments given. Without a display it starts under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" build run
# Only what running needs: the program, its decoder and the catalogues, not
# every test and benchmark.
PV_BUILD_TARGET="pictova pv_catalogues" "$root/scripts/build.sh" release
exe="$root/build/release/pictova"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Pictova under Xvfb (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1920x1200x24" "$exe" "$@"
fi
exec "$exe" "$@"
