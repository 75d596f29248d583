#!/usr/bin/env bash
# Runs a command on the current X display under a window manager (openbox),
# as every user's desktop has one: windows are then mapped, resized and put
# in full screen asynchronously, decorated and placed by the manager.
# Usage: scripts/with-wm.sh command [args...]   (DISPLAY must be set)
set -uo pipefail
command -v openbox >/dev/null || { echo "with-wm.sh: openbox is not installed" >&2; exit 1; }
# Its own config and session folders, so no user's configuration changes
# what the tests see.
wmhome=$(mktemp -d)
XDG_CONFIG_HOME=$wmhome/config XDG_CACHE_HOME=$wmhome/cache XDG_DATA_HOME=$wmhome/data \
  openbox --sm-disable >"$wmhome/log" 2>&1 &
wm=$!
cleanup() {
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
  rm -rf "$wmhome"
}
trap cleanup EXIT
# The manager is up once it has announced itself on the root window.
up=0
for _ in $(seq 1 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then up=1; break; fi
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.05
done
if [ "$up" -ne 1 ]; then
  echo "with-wm.sh: openbox did not start" >&2
  cat "$wmhome/log" >&2
  exit 1
fi
export PV_WINDOW_MANAGER=openbox
"$@"
