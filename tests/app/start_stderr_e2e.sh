#!/usr/bin/env bash
# Starts pictova the ways a user does (nothing, a picture, a folder, an
# archive, each initial state, a full-screen slide show, the thumbnail pane
# shown and the panes switched on and off by their keys), several times
# each, ends it with SIGTERM and fails on any critical or warning message of
# GTK, GDK or GLib or an error of pixman on its stderr, on a start that does
# not end cleanly, and on a picture painted at other proportions than its
# own or smaller than it fits the window (a decode made for a window that
# was not laid out yet). A full-screen picture must also be on the screen:
# the gradient's colours where they belong. Run it under a window manager
# too: that is where windows are mapped and sized late.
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
mkdir -p "$work/zip"
cp "$work/pics/p1.jpg" "$work/pics/p2.jpg" "$work/zip/"
(cd "$work/zip" && zip -q "$work/pics.zip" p1.jpg p2.jpg) || { echo "FAIL: cannot make the archive"; exit 1; }
export PICTOVA_TRACE=1

# painted_ok NAME: the first full-quality paint of a 1600 x 1200 picture is
# at 4:3 and at least 600 pixels wide (it fits a window of 1000 x 618 or
# more, or the screen).
painted_ok() {
  local line w h
  line=$(grep -m1 "OnDraw: painted .*/p[0-9].jpg [0-9]*x[0-9]* .*fast=0" "$work/err")
  if [ -z "$line" ]; then
    echo "FAIL: $1: the picture was never painted at full quality"
    return 1
  fi
  read -r w h <<<"$(sed 's/.*\.jpg \([0-9]*\)x\([0-9]*\) .*/\1 \2/' <<<"$line")"
  if [ "$w" -lt 600 ] || [ $((w * 3 - h * 4)) -gt $((w / 25)) ] || [ $((h * 4 - w * 3)) -gt $((w / 25)) ]; then
    echo "FAIL: $1: the picture was painted at ${w}x${h}, not at its own 4:3 fitting the window"
    return 1
  fi
}

# full_screen_ok NAME: the screen shows the red-to-blue gradient, red at
# the top and blue at the bottom of its middle column.
full_screen_ok() {
  local sw sh top bottom
  read -r sw sh <<<"$(xwininfo -root | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}')"
  import -window root "$work/shot.png" 2>/dev/null
  top=$(convert "$work/shot.png" -crop "8x8+$((sw / 2))+$((sh / 20))" -resize 1x1! -format "%[fx:int(255*r)] %[fx:int(255*b)]" info: 2>/dev/null)
  bottom=$(convert "$work/shot.png" -crop "8x8+$((sw / 2))+$((sh - sh / 20))" -resize 1x1! -format "%[fx:int(255*r)] %[fx:int(255*b)]" info: 2>/dev/null)
  read -r tr tb <<<"$top"
  read -r br bb <<<"$bottom"
  if [ "${tr:-0}" -lt 160 ] || [ "${tb:-255}" -gt 100 ] || [ "${bb:-0}" -lt 160 ] || [ "${br:-255}" -gt 100 ]; then
    echo "FAIL: $1: the screen does not show the picture (top r,b = $top; bottom r,b = $bottom)"
    return 1
  fi
}

# start NAME KEYS ARGS...: one start; KEYS (comma-separated, may be empty)
# are typed into the window once it is up.
fail=0
# start NAME KEYS CHECK ARGS...: CHECK is "picture" (painted_ok), "full"
# (painted_ok and full_screen_ok) or "-".
start() {
  local name=$1 keys=$2 check=$3
  shift 3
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
  case $check in
    picture) painted_ok "$name" || fail=1 ;;
    full) { painted_ok "$name" && full_screen_ok "$name"; } || fail=1 ;;
  esac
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
  if grep -E "(Gtk|Gdk|GLib|GLib-GObject|GdkPixbuf|Pango)-(CRITICAL|WARNING)|pixman|\*\*\* BUG \*\*\*" "$work/err" >"$work/bad"; then
    echo "FAIL: $name: the toolkit complained on stderr:"
    sort "$work/bad" | uniq -c | head -10
    fail=1
  fi
}

for run in $(seq 1 "$runs"); do
  start "no arguments ($run)" "" -
  start "a picture ($run)" "" picture "$work/pics/p1.jpg"
  start "show a picture ($run)" "" picture show "$work/pics/p2.jpg"
  start "a folder ($run)" "" picture locate "$work/pics"
  start "an archive ($run)" "" - "$work/pics.zip"
  start "full screen ($run)" "" full full "$work/pics/p1.jpg"
  start "full-screen slide show ($run)" "" full full slideshow 1 once "$work/pics"
  start "hidden ($run)" "" - hide "$work/pics/p1.jpg"
  start "as an icon ($run)" "" - icon "$work/pics/p1.jpg"
  start "panes switched ($run)" "F12,F10,F11,F12,F10,F11" - show "$work/pics/p3.jpg"
  start "full screen, panes keys ($run)" "F12,Return,F12" - full "$work/pics/small.png"
done
start "a folder with the thumbnail pane left on" "F12" - locate "$work/pics"

[ $fail -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
