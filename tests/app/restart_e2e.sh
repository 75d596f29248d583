#!/usr/bin/env bash
# An installed program remembers the window and the folder without being
# asked: installed into a temporary prefix (its settings then live in
# ~/.config/pictova), started on a picture, its window resized and the
# program ended by SIGTERM, it starts again with that size and in that
# folder. A one-off slide show from the command line leaves the saved
# interval and repeat as they were.
# Usage: restart_e2e.sh BUILD_DIR
set -u
. "$(dirname "$0")/pictova_run.sh"
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { echo "FAIL: cmake --install"; cat "$work/install.log"; exit 1; }
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
  XDG_DATA_HOME="$work/home/.local/share" PICTOVA_TRACE=1
unset PICTOVA_DECODER
mkdir -p "$HOME" "$work/pictures/holiday"
convert -size 320x200 gradient:red-blue "$work/pictures/holiday/a.jpg" ||
  { echo "FAIL: cannot make the picture"; exit 1; }
ini="$XDG_CONFIG_HOME/pictova/pictova.ini"

# The window's outer geometry, WxH+X+Y, once it is mapped.
geometry() {
  local id=""
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name '^Pictova' 2>/dev/null | head -1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || return
  xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}

"$prefix/bin/pictova" "$work/pictures/holiday/a.jpg" >"$work/out1" 2>"$work/err1" &
pid=$!
painted=$(wait_painted "$work/err1" 320x200)
check "the first run paints the picture" "[ -n '$painted' ]"
# The tree reveals the picture's folder once the picture is on the screen.
for _ in $(seq 1 300); do grep -q "Explore: reached" "$work/err1" && break; sleep 0.1; done
first=$(geometry)
# A window manager's frame takes its part of the usual 1000x618.
if [ -z "${PV_WINDOW_MANAGER:-}" ]; then
  check "the first start has the usual size (found $first)" "[ '$first' = 1000x618 ]"
fi
id=$(xdotool search --onlyvisible --name '^Pictova' | head -1)
xdotool windowsize "$id" 1200 700
for _ in $(seq 1 50); do [ "$(geometry)" = 1200x700 ] && break; sleep 0.1; done
resized=$(geometry)
check "the window was resized (found $resized)" "[ '$resized' = 1200x700 ]"
end_program "$pid"
check "the settings were written at exit" "[ -f '$ini' ]"

"$prefix/bin/pictova" >"$work/out2" 2>"$work/err2" &
pid=$!
for _ in $(seq 1 300); do grep -q "Explore: reached" "$work/err2" && break; sleep 0.1; done
second=$(geometry)
check "the second start has the size it ended with (found $second)" "[ '$second' = 1200x700 ]"
# The folder, and its first picture in the view.
check "the second start opens the folder it ended in" \
  "grep -Eq 'Explore: reached $work/pictures/holiday(/[^/]*)?$' '$work/err2'"
end_program "$pid"

# A slide show asked for once changes nothing that is saved.
before=$(grep -E '^(Interval|Repeat)=' "$ini" | tr '\n' ' ')
"$prefix/bin/pictova" slideshow 7 once "$work/pictures/holiday" >"$work/out3" 2>"$work/err3" &
pid=$!
for _ in $(seq 1 300); do grep -q "SlideShow: ended" "$work/err3" && break; sleep 0.1; done
end_program "$pid"
after=$(grep -E '^(Interval|Repeat)=' "$ini" | tr '\n' ' ')
check "the saved interval and repeat stay ($before / $after)" "[ '$before' = '$after' ]"

[ $fail -eq 0 ] || { tail -5 "$work/err1"; tail -5 "$work/err2"; cat "$ini"; }
[ $fail -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
