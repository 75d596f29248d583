#!/usr/bin/env bash
# Starts pictova, checks that its main window comes up titled "Pictova",
# 1000 x 618 and centred on the screen, then closes it with SIGTERM and
# expects a clean exit (code 0; under AddressSanitizer, no leak report).
# Under a window manager the 1000 x 618 are the window's own area and the
# manager's frame (_NET_FRAME_EXTENTS) goes around it; the whole is centred.
set -u
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$exe" >"$work/out" 2>"$work/err" &
pid=$!

geometry=""
for _ in $(seq 1 200); do
  id=$(xwininfo -root -tree 2>/dev/null | awk '$2 == "\"Pictova\":" {print $1; exit}')
  if [ -n "$id" ] && xwininfo -id "$id" | grep -q "IsViewable"; then
    sleep 0.3  # let the first configure settle
    geometry=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
    # left, right, top, bottom
    extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',')
    if [ -n "$extents" ]; then
      read -r el er et eb <<<"$extents"
      read -r x y w h <<<"$geometry"
      # The position of the whole, the size of the window's own area.
      geometry="$((x - el)) $((y - et)) $w $h"
      outer="$((w + el + er)) $((h + et + eb))"
    fi
    break
  fi
  sleep 0.1
done
screen=$(xwininfo -root | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}')

kill -TERM "$pid" 2>/dev/null
status=0
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: pictova did not end after SIGTERM"; kill -KILL "$pid"; exit 1
fi
wait "$pid"; status=$?

fail=0
if [ -z "$geometry" ]; then echo "FAIL: no window titled Pictova appeared"; fail=1; fi
read -r x y w h <<<"$geometry"
read -r sw sh <<<"$screen"
echo "window at $x,$y size ${w}x${h} on screen ${sw}x${sh}; exit code $status"
if [ "${w:-0}" != 1000 ] || [ "${h:-0}" != 618 ]; then echo "FAIL: size is not 1000x618"; fail=1; fi
read -r ow oh <<<"${outer:-1000 618}"
cx=$(( (sw - ow) / 2 )); cy=$(( (sh - oh) / 2 ))
if [ $(( ${x:-0} - cx )) -gt 2 ] || [ $(( cx - ${x:-0} )) -gt 2 ] || [ $(( ${y:-0} - cy )) -gt 40 ] || [ $(( cy - ${y:-0} )) -gt 40 ]; then
  echo "FAIL: window is not centred (expected near $cx,$cy)"; fail=1
fi
if [ "$status" -ne 0 ]; then echo "FAIL: exit code $status"; fail=1; fi
if grep -q "ERROR: LeakSanitizer\|ERROR: AddressSanitizer\|runtime error:" "$work/err"; then
  echo "FAIL: sanitizer report"; cat "$work/err"; fail=1
fi
[ $fail -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
