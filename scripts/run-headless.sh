#!/usr/bin/env bash
# Runs a command under an X server of its own (and a private D-Bus session
# when dbus-run-session exists), so GUI tests never share focus or a display.
# The server does not reset when its last client leaves: a program started
# just then (tests start several one after another) would find no display.
set -euo pipefail
export NO_AT_BRIDGE=1
if command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp -noreset" "$@"
fi
exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp -noreset" "$@"
