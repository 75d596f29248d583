#!/usr/bin/env bash
# Runs a command under an X server of its own (and a private D-Bus session
# when dbus-run-session exists), so GUI tests never share focus or a display.
# The server picks its own free display number (-displayfd): many tests start
# at once, and choosing a number by looking for a free one first races.
# It does not reset when its last client leaves: a program started just then
# (tests start several one after another) would find no display.
# Usage: scripts/run-headless.sh [--wm] command [args...]
#   --wm  a window manager (openbox) runs on that server, as on every desktop
set -euo pipefail
export NO_AT_BRIDGE=1
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${PV_HEADLESS_BUS:-}" ] && command -v dbus-run-session >/dev/null; then
  export PV_HEADLESS_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi
unset PV_HEADLESS_BUS
wm=()
if [ "${1:-}" = "--wm" ]; then
  shift
  wm=("$here/with-wm.sh")
fi
command -v Xvfb >/dev/null || { echo "run-headless.sh: Xvfb is not installed" >&2; exit 1; }
scratch=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$scratch/display" \
  2>"$scratch/log" &
server=$!
stop() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$scratch"
}
trap stop EXIT
number=""
for _ in $(seq 1 200); do
  number=$(head -n1 "$scratch/display" 2>/dev/null || true)
  [ -n "$number" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$number" ]; then
  echo "run-headless.sh: Xvfb did not start" >&2
  cat "$scratch/log" >&2
  exit 1
fi
export DISPLAY=":$number"
unset XAUTHORITY
status=0
"${wm[@]}" "$@" || status=$?
exit $status
