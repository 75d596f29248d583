#!/usr/bin/env bash
# A user pages through a folder of broken files (a text file named .jpg, an
# empty one, a JPEG cut in half) between two good pictures with Page Down:
# no box may open, every key must move on to the next file, and each broken
# one is shown as such in the view, named in the status bar.
set -u
exe=$1
work=$(mktemp -d)
trap 'kill "${pid:-0}" 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export PICTOVA_TRACE=1
mkdir -p "$XDG_CONFIG_HOME" "$work/pics"
convert -size 320x240 xc:red "$work/pics/a.jpg" || { echo "cannot make pictures"; exit 2; }
convert -size 640x480 gradient:blue-yellow "$work/pics/whole.jpg" || exit 2
echo "This is a letter, not a picture." >"$work/pics/b.jpg"
: >"$work/pics/c.jpg"
head -c "$(($(stat -c %s "$work/pics/whole.jpg") / 2))" "$work/pics/whole.jpg" >"$work/pics/d.jpg"
rm "$work/pics/whole.jpg"
convert -size 320x240 xc:green "$work/pics/e.jpg" || exit 2

"$exe" "$work/pics/a.jpg" >"$work/out" 2>"$work/err" &
pid=$!
main=""
# The window is mapped, the first picture painted and the tree at it.
for _ in $(seq 1 600); do
  main=$(xdotool search --onlyvisible --name "^Pictova" 2>/dev/null | head -1)
  [ -n "$main" ] && grep -q "OnDraw: painted .*a.jpg" "$work/err" &&
    grep -q "Explore: reached .*a.jpg" "$work/err" && break
  sleep 0.1
done
[ -n "$main" ] || { echo "FAIL: no main window"; exit 1; }
sleep 1

fail=0
shown() { grep -o "ShowPicture: [^ ]*" "$work/err" | sed 's|.*/||' | tail -1; }
for expected in b.jpg c.jpg d.jpg e.jpg; do
  xdotool windowfocus --sync "$main" 2>/dev/null
  xdotool key Next 2>/dev/null
  at=""
  for _ in $(seq 1 100); do
    at=$(shown)
    [ "$at" = "$expected" ] && break
    sleep 0.1
  done
  echo "after Page Down: $at"
  [ "$at" = "$expected" ] || { echo "FAIL: Page Down did not move to $expected"; fail=1; }
  if xdotool search --onlyvisible --name "^Message\$" >/dev/null 2>&1; then
    echo "FAIL: a message box opened at $expected"
    fail=1
    xdotool key Return 2>/dev/null
  fi
done
grep "said" "$work/err" | sed 's/^[^ ]* //'
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit $fail
