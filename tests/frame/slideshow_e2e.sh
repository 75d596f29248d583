#!/usr/bin/env bash
# A user's slide show from the command line: "pictova full slideshow 1 once
# FOLDER" on a folder of four pictures must show each of them in turn, about
# a second apart, then stop by itself and leave the program running; SIGTERM
# then ends it cleanly.
set -u
exe=$1
work=$(mktemp -d)
trap 'kill "${pid:-0}" 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config PICTOVA_TRACE=1
mkdir -p "$XDG_CONFIG_HOME" "$work/show"
i=0
for colour in red green blue yellow; do
  i=$((i + 1))
  convert -size 320x240 "xc:$colour" "$work/show/p$i.jpg" || { echo "cannot make pictures"; exit 2; }
done

# show_ends ERR: waits up to 30 s for the show of program $pid to end by
# itself; false when it does not.
show_ends() {
  for _ in $(seq 1 300); do
    grep -q "SlideShow: ended" "$1" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

"$exe" full slideshow 1 once "$work/show" >"$work/out" 2>"$work/err" &
pid=$!
fail=0
show_ends "$work/err" || { echo "FAIL: the show did not end by itself"; fail=1; }
# The pictures in the order the view first showed them.
order=$(grep -o "ShowPicture: [^ ]*" "$work/err" | sed 's|.*/||' | awk '!seen[$0]++' | tr '\n' ' ')
echo "shown: $order"
[ "$order" = "p1.jpg p2.jpg p3.jpg p4.jpg " ] || { echo "FAIL: expected p1..p4 in turn"; fail=1; }
steps=$(grep -c "SlideShow: next after" "$work/err")
echo "steps: $steps"
[ "$steps" -eq 4 ] || { echo "FAIL: expected 4 steps (3 pictures on, then the end)"; fail=1; }
# About a second between steps: the whole show takes at least 3.5 s.
first=$(grep -m1 "SlideShow: started" "$work/err" | awk '{print $1}')
last=$(grep "SlideShow: ended" "$work/err" | awk '{print $1}')
span=$(awk -v a="$first" -v b="$last" 'BEGIN {split(a, x, ":"); split(b, y, ":");
  printf "%d", ((y[1] - x[1]) * 3600 + (y[2] - x[2]) * 60 + (y[3] - x[3])) * 1000}')
echo "show lasted ${span} ms"
[ "${span:-0}" -ge 3500 ] || { echo "FAIL: the pictures did not stay an interval each"; fail=1; }
if ! kill -0 "$pid" 2>/dev/null; then echo "FAIL: the program ended with the show"; fail=1; fi
# The show left the full screen it started in: the ordinary window, whole and
# on the screen; a window manager maximises it (it takes a moment there).
sleep 1
geometry=$(xwininfo -root -tree | awk '$2 == "\"Pictova\":" {print $(NF-1); exit}')
echo "window after the show: $geometry"
if [ -n "${PV_WINDOW_MANAGER:-}" ]; then
  id=$(xwininfo -root -tree | awk '$2 == "\"Pictova\":" {print $1; exit}')
  state=$(xprop -id "$id" _NET_WM_STATE 2>/dev/null)
  echo "state: $state"
  case "$state" in
    *FULLSCREEN*) echo "FAIL: still in full screen"; fail=1 ;;
    *MAXIMIZED_VERT*MAXIMIZED_HORZ* | *MAXIMIZED_HORZ*MAXIMIZED_VERT*) ;;
    *) echo "FAIL: expected the window maximised"; fail=1 ;;
  esac
else
  case "$geometry" in
    1000x618+[0-9]*+[0-9]*) ;;
    *) echo "FAIL: expected the 1000x618 window on the screen"; fail=1 ;;
  esac
fi

kill -TERM "$pid" 2>/dev/null
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: pictova did not end after SIGTERM"; kill -KILL "$pid"; fail=1
fi
wait "$pid"; status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit code $status"; fail=1; }
if grep -q "ERROR: LeakSanitizer\|ERROR: AddressSanitizer\|runtime error:" "$work/err"; then
  echo "FAIL: sanitizer report"; grep -A20 "ERROR\|runtime error" "$work/err" | head -60; fail=1
fi

# A show that meets a file that is no picture stops there and says so, with
# no box, and leaves the ordinary window whole: neither in full screen nor
# shrunk to its menus.
mkdir -p "$work/broken"
convert -size 320x240 xc:red "$work/broken/a1.jpg" && printf 'not a picture' >"$work/broken/a2.jpg" &&
  convert -size 320x240 xc:blue "$work/broken/a3.jpg" || { echo "cannot make pictures"; exit 2; }
"$exe" full slideshow 1 once "$work/broken" >"$work/out2" 2>"$work/err2" &
pid=$!
show_ends "$work/err2" || { echo "FAIL: the show with a broken file did not end by itself"; fail=1; }
sleep 1.5
if xdotool search --onlyvisible --name '^Message$' >/dev/null 2>&1; then
  echo "FAIL: a box came up for the broken file"; fail=1
fi
id=$(xwininfo -root -tree | awk '$2 == "\"Pictova\":" {print $1; exit}')
geometry=$(xwininfo -root -tree | awk '$2 == "\"Pictova\":" {print $(NF-1); exit}')
state=$(xprop -id "$id" _NET_WM_STATE 2>/dev/null)
echo "window after the show that met a broken file: $geometry $state"
width=${geometry%%x*}
case "$state" in *FULLSCREEN*) echo "FAIL: still in full screen"; fail=1 ;; esac
[ "${width:-0}" -ge 900 ] || { echo "FAIL: the window is not whole"; fail=1; }
kill -TERM "$pid" 2>/dev/null
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

[ $fail -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
