#!/usr/bin/env bash
# Starts pictova the ways a user does (nothing, a picture, a folder, each
# initial state, the thumbnail pane shown and the panes switched on and off
# by their keys), several times each, ends it with SIGTERM and fails on any
# critical or warning message of GTK, GDK or GLib on its stderr, and on a
# start that does not end cleanly.
set -u
exe=$1
runs=${PICTOVA_START_RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache NO_AT_BRIDGE=1
mkdir -p "$XDG_CONFIG_HOME" "$work/pics"
for i in 1 2 3; do
  convert -size 1600x1200 "gradient:red-blue" "$work/pics/p$i.jpg" ||
    { echo "FAIL: cannot make the pictures"; exit 1; }
done
convert -size 200x150 "xc:green" "$work/pics/small.png"

# start NAME KEYS ARGS...: one start; KEYS (comma-separated, may be empty)
# are typed into the window once it is up.
fail=0
start() {
  local name=$1 keys=$2
  shift 2
  "$exe" "$@" >"$work/out" 2>"$work/err" &
  local pid=$! id=""
  for _ in $(seq 1 100); do
    id=$(xdotool search --name '^Pictova' 2>/dev/null | head -1)
    [ -n "$id" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 1.5
  if [ -n "$keys" ] && [ -n "$id" ]; then
    for key in ${keys//,/ }; do
      xdotool windowfocus --sync "$id" key "$key" 2>/dev/null
      sleep 0.7
    done
  fi
  sleep 0.5
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: $name: pictova did not end after SIGTERM"
    kill -KILL "$pid"
    fail=1
  fi
  wait "$pid"
  local status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL: $name: exit code $status"
    head -5 "$work/err"
    fail=1
  fi
  if grep -E "(Gtk|Gdk|GLib|GLib-GObject|GdkPixbuf|Pango)-(CRITICAL|WARNING)" "$work/err" >"$work/bad"; then
    echo "FAIL: $name: the toolkit complained on stderr:"
    sort "$work/bad" | uniq -c | head -10
    fail=1
  fi
}

for run in $(seq 1 "$runs"); do
  start "no arguments ($run)" ""
  start "a picture ($run)" "" "$work/pics/p1.jpg"
  start "show a picture ($run)" "" show "$work/pics/p2.jpg"
  start "a folder ($run)" "" locate "$work/pics"
  start "full screen ($run)" "" full "$work/pics/p1.jpg"
  start "panes switched ($run)" "F12,F10,F11,F12,F10,F11" show "$work/pics/p3.jpg"
  start "full screen, panes keys ($run)" "F12,Return,F12" full "$work/pics/small.png"
done
start "a folder with the thumbnail pane left on" "F12" locate "$work/pics"

[ $fail -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
