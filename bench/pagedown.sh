#!/usr/bin/env bash
# Stepping through a folder with Page Down in the picture view: starts the
# real pictova under Xvfb on a folder of 30 generated 24 MP JPEGs with the
# trace sink on, leaves the keyboard where start-up puts it (the view) and
# presses Page Down once per second. Per step it prints the time from the
# view's key event to the painted full-quality picture, both read from the
# trace's wall-clock stamps, and then the median of the steps after the
# first five (prefetch has caught up by then). Target: median under 15 ms.
#
# Usage: bench/pagedown.sh [BUILD_DIR] [STEPS] [PAUSE_S]
#        (default build/release, 29 steps, 1 s). Needs xdotool.
# PV_PAGEDOWN_LOG=FILE keeps the program's trace, PV_PAGEDOWN_SHOT=FILE.png a
# screenshot taken after the last step. The second column starts at the key
# as xdotool is started (its own start-up included).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
steps=${2:-29}
pause=${3:-1}
exe=$build/pictova
helper=$build/bench/pv_startup_bench
for f in "$exe" "$helper"; do
  [ -x "$f" ] || { echo "missing $f: build first (scripts/build.sh release)" >&2; exit 2; }
done
command -v xdotool >/dev/null || { echo "xdotool is needed" >&2; exit 2; }
if [ -z "${PV_PAGEDOWN_UNDER_X:-}" ]; then
  PV_PAGEDOWN_UNDER_X=1 exec "$root/scripts/run-headless.sh" "$0" "$build" "$steps" "$pause"
fi

work=$(mktemp -d)
trap 'kill "${pid:-0}" 2>/dev/null || true; [ -n "${PV_PAGEDOWN_LOG:-}" ] && cp "$log" "$PV_PAGEDOWN_LOG"; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$work/pics"
export PICTOVA_TRACE=1 NO_AT_BRIDGE=1

"$helper" make-jpeg "$work/pics/p00.jpg" 6000 4000
for i in $(seq 1 "$steps"); do cp "$work/pics/p00.jpg" "$work/pics/p$(printf %02d "$i").jpg"; done

log=$work/pictova.log
"$exe" "$work/pics" 2>"$log" >/dev/null &
pid=$!
for _ in $(seq 1 600); do
  grep -q "OnDraw: painted.*fast=0" "$log" 2>/dev/null && break
  sleep 0.05
done
win=$(xdotool search --sync --pid "$pid" --onlyvisible 2>/dev/null | tail -1)
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep "$pause"

# Seconds since midnight of a trace line's "HH:MM:SS.mmm" stamp.
stamp() { awk -F'[: ]' '{printf "%.6f\n", $1 * 3600 + $2 * 60 + $3}'; }
: >"$work/steps"
for i in $(seq 1 "$steps"); do
  before=$(wc -l <"$log")
  pressed=$(date +%H:%M:%S.%N | stamp)
  xdotool key Next
  sleep "$pause"
  tail -n +"$((before + 1))" "$log" >"$work/segment"
  key=$(grep -m1 "KeyDown: " "$work/segment" | stamp || true)
  [ -n "$key" ] || { echo "step $i: the view saw no key within ${pause}s"; continue; }
  name=$(grep -m1 -o "GetFiBitmap: getting [^,]*" "$work/segment" | sed 's|.*/||' || true)
  [ -n "$name" ] || { echo "step $i: no picture asked for within ${pause}s"; continue; }
  # A cache hit paints the full-quality picture at once; a miss paints a
  # coarse preview first and the loader's picture later (fast=0).
  if grep -q "GetFiBitmap: hit! .*/$name" "$work/segment"; then
    painted=$(grep -m1 "OnDraw: painted .*/$name" "$work/segment" | stamp || true)
  else
    painted=$(grep -m1 "OnDraw: painted .*/$name.*fast=0" "$work/segment" | stamp || true)
  fi
  if [ -n "$painted" ]; then
    awk -v k="$key" -v a="$pressed" -v b="$painted" -v n="$name" \
      'BEGIN {printf "%s %.1f %.1f\n", n, (b - k) * 1000, (b - a) * 1000}' | tee -a "$work/steps"
  else
    echo "$name no full-quality paint within ${pause}s"
  fi
done
[ -n "${PV_PAGEDOWN_SHOT:-}" ] && import -window root "$PV_PAGEDOWN_SHOT"
echo "(columns: picture, key event to painted full-quality picture in ms, xdotool start to paint)"
for col in 2 3; do
  tail -n +6 "$work/steps" | awk -v c="$col" '{print $c}' | sort -n |
    awk -v c="$col" '{v[NR]=$1} END {if (NR) printf "median of column %d after step 5: %s ms (%d steps)\n", c, v[int((NR+1)/2)], NR; else print "no steps measured"}'
done
