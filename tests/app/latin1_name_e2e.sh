#!/usr/bin/env bash
# A picture whose name is not UTF-8 (written under a Latin-1 locale) named on
# the command line is shown, with no box about arguments the toolkit cannot
# convert.
# Usage: latin1_name_e2e.sh PICTOVA DECODER
set -u
. "$(dirname "$0")/pictova_run.sh"
exe=$1
decoder=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/pictova"
name=$(printf '%s/caf\xe9 \xff.png' "$work")
convert -size 320x200 gradient:red-blue "png:$name" || { echo "FAIL: cannot make the picture"; exit 1; }
PICTOVA_TRACE=1 PICTOVA_DECODER=$decoder "$work/pictova" "$name" >"$work/out" 2>"$work/err" &
pid=$!
painted=$(wait_painted "$work/err" 320x200 200)
end_program "$pid"
fail=0
if [ -z "$painted" ]; then echo "FAIL: the picture was never painted"; tail -20 "$work/err"; fail=1; fi
if grep -qi "converted to Unicode" "$work/err" "$work/out"; then echo "FAIL: the toolkit refused the argument"; fail=1; fi
if xdotool search --onlyvisible --name '^Pictova$' >/dev/null 2>&1; then echo "FAIL: a box is open"; fail=1; fi
[ $fail -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
