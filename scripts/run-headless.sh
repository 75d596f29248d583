#!/usr/bin/env bash
# Runs a command under an X server of its own (and a private D-Bus session
# when dbus-run-session exists), so GUI tests never share focus or a display.
# The server does not reset when its last client leaves: a program started
# just then (tests start several one after another) would find no display.
# Usage: scripts/run-headless.sh [--wm] command [args...]
#   --wm  a window manager (openbox) runs on that server, as on every desktop
set -euo pipefail
export NO_AT_BRIDGE=1
here=$(cd "$(dirname "$0")" && pwd)
wm=()
if [ "${1:-}" = "--wm" ]; then
  shift
  wm=("$here/with-wm.sh")
fi
server=(xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp -noreset")
if command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- "${server[@]}" "${wm[@]}" "$@"
fi
exec "${server[@]}" "${wm[@]}" "$@"
