#!/usr/bin/env bash
# A picture whose name is not UTF-8 (written under a Latin-1 locale) named on
# the command line is shown, with no box about arguments the toolkit cannot
# convert.
# Usage: latin1_name_e2e.sh PICTOVA DECODER
set -u
exe=$1
decoder=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/pictova"
name=$(printf '%s/caf\xe9 \xff.png' "$work")
convert -size 320x200 gradient:red-blue "png:$name" || { echo "FAIL: cannot make the picture"; exit 1; }
PICTOVA_TRACE=1 PICTOVA_DECODER=$decoder "$work/pictova" "$name" >"$work/out" 2>"$work/err" &
pid=$!
painted=""
for _ in $(seq 1 200); do
  if grep -q "OnDraw: painted .* 320x200 .*fast=0" "$work/err"; then painted=1; break; fi
  sleep 0.1
done
kill -TERM "$pid" 2>/dev/null
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
fail=0
if [ -z "$painted" ]; then echo "FAIL: the picture was never painted"; tail -20 "$work/err"; fail=1; fi
if grep -qi "converted to Unicode" "$work/err" "$work/out"; then echo "FAIL: the toolkit refused the argument"; fail=1; fi
if xdotool search --onlyvisible --name '^Pictova$' >/dev/null 2>&1; then echo "FAIL: a box is open"; fail=1; fi
[ $fail -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
