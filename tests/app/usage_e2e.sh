#!/usr/bin/env bash
# "pictova -h" and "pictova --help" print the usage text and show it in a
# box; when it is closed the program ends with the toolkit's failure code,
# having written no settings file. Without a display it says so and ends.
set -u
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/pictova"
fail=0
for flag in -h --help; do
  echo "== pictova $flag"
  rm -f "$work/out"
  "$work/pictova" "$flag" >"$work/out" 2>"$work/err" &
  pid=$!

  shown=""
  for _ in $(seq 1 200); do
    shown=$(xdotool search --sync --onlyvisible --name '^Pictova$' 2>/dev/null | head -1) && [ -n "$shown" ] && break
    sleep 0.1
done
if [ -z "$shown" ]; then echo "FAIL: no usage box appeared"; fail=1; fi
sleep 0.3
xdotool windowfocus --sync "$shown" 2>/dev/null; xdotool key Return 2>/dev/null
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: pictova still runs after the usage box"; kill -KILL "$pid"; fail=1
fi
wait "$pid"; status=$?
echo "exit code $status"
if [ "$status" -ne 255 ]; then echo "FAIL: expected exit code 255 (-1)"; fail=1; fi
if [ -e "$work/pictova.ini" ]; then echo "FAIL: a settings file was written"; fail=1; fi
if ! grep -q "init_state" "$work/out"; then echo "FAIL: no usage text on standard output"; fail=1; fi
if grep -q "ERROR: LeakSanitizer\|ERROR: AddressSanitizer\|runtime error:" "$work/err"; then
  echo "FAIL: sanitizer report"; cat "$work/err"; fail=1
fi
done

# Without a display the program says so on stderr and ends; the toolkit's
# message must not become a box after the display was found missing (GTK
# aborted the program for that).
echo "== pictova without a display"
env -u WAYLAND_DISPLAY DISPLAY= "$work/pictova" "$work/none.jpg" >"$work/out" 2>"$work/err"
status=$?
echo "exit code $status"
if [ "$status" -ne 255 ]; then echo "FAIL: expected exit code 255 without a display"; fail=1; fi
if ! grep -q "pictova: Unable to initialize GTK+" "$work/err"; then
  echo "FAIL: the missing display is not named on stderr"; cat "$work/err"; fail=1
fi
if grep -q "Gtk-ERROR\|DEADLYSIGNAL" "$work/err"; then echo "FAIL: a crash"; cat "$work/err"; fail=1; fi

[ $fail -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
