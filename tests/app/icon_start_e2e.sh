#!/usr/bin/env bash
# "pictova icon FILE" on a desktop without a notification area: the window
# is iconified, and it must keep its 1000 x 618 start size (less the
# decorations a window manager adds) for when it is restored, not shrink to
# the smallest size its menus and tools fit in. Then SIGTERM ends it.
set -u
exe=$1
work=$(mktemp -d)
trap 'kill "${pid:-0}" 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$XDG_CONFIG_HOME"
convert -size 320x240 xc:red "$work/p.jpg" || { echo "cannot make a picture"; exit 2; }
"$exe" icon "$work/p.jpg" >"$work/out" 2>"$work/err" &
pid=$!

fail=0
size=""
for _ in $(seq 1 100); do
  size=$(xwininfo -root -tree 2>/dev/null | awk '$2 == "\"Pictova\":" {split($(NF-1), g, "+"); print g[1]; exit}')
  [ -n "$size" ] && break
  sleep 0.1
done
# The window system may still be placing it: the size it settles at counts.
sleep 1.5
size=$(xwininfo -root -tree | awk '$2 == "\"Pictova\":" {split($(NF-1), g, "+"); print g[1]; exit}')
echo "window: ${size:-none}"
width=${size%x*}
height=${size#*x}
if [ -z "$size" ] || [ "${width:-0}" -lt 990 ] || [ "${height:-0}" -lt 580 ]; then
  echo "FAIL: expected about 1000x618"; fail=1
fi

kill -TERM "$pid" 2>/dev/null
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: pictova did not end after SIGTERM"; kill -KILL "$pid"; fail=1
fi
wait "$pid"; status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit code $status"; fail=1; }
[ $fail -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
