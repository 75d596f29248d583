#!/usr/bin/env bash
# Start-up to picture: starts the real pictova under Xvfb on generated 12 MP
# and 24 MP JPEGs with the trace sink on and reads, from its trace, the time
# from process start to the first painted picture (the coarse preview) and
# to the full-quality painted picture. Next to them, measured in the same
# run: a bare wx frame's time from process start to its first paint, and the
# engine's scaled-decode floor (LoadFiBitmap at the view's size, full
# quality, the loader's own call). Target: full quality within
# 1.3 x (bare frame + decode floor).
#
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]   (default build/release, 5 runs;
# medians are printed). Runs itself under its own X server when none is set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
runs=${2:-5}
exe=$build/pictova
helper=$build/bench/pv_startup_bench
for f in "$exe" "$helper"; do
  [ -x "$f" ] || { echo "missing $f: build first (scripts/build.sh release)" >&2; exit 2; }
done
if [ -z "${PV_STARTUP_UNDER_X:-}" ]; then
  PV_STARTUP_UNDER_X=1 exec "$root/scripts/run-headless.sh" "$0" "$build" "$runs"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
export PICTOVA_TRACE=1 NO_AT_BRIDGE=1

median() { sort -n | awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]; else print "nan"}'; }
# Elapsed milliseconds of the first trace line matching $2 in file $1.
elapsed() { grep -m1 -E "$2" "$1" | sed -E 's/^[^+]*\+([0-9.]+)ms.*/\1/'; }

# One start of pictova on $1; prints "first full clientWxH asked" in ms, where
# asked is when the view first asked the cache for the picture.
run_pictova() {
  local log=$work/pictova.log
  "$exe" "$1" 2>"$log" >/dev/null &
  local pid=$!
  for _ in $(seq 1 600); do
    grep -q "OnDraw: painted.*fast=0" "$log" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local first full client asked
  asked=$(elapsed "$log" "GetFiBitmap: getting")
  first=$(elapsed "$log" "OnDraw: painted")
  full=$(elapsed "$log" "OnDraw: painted.*fast=0")
  client=$(grep -m1 "OnDraw: painted" "$log" | sed -E 's/.* in ([0-9]+x[0-9]+) .*/\1/')
  echo "${first:-nan} ${full:-nan} ${client:-0x0} ${asked:-nan}"
}

run_bare() {
  local log=$work/bare.log
  "$helper" bare-frame 2>"$log" >/dev/null || true
  elapsed "$log" "bare frame painted"
}

bare=$(for _ in $(seq 1 "$runs"); do run_bare; done | median)
printf "%-8s %10s %10s %10s %10s %10s %12s %8s\n" picture asked_ms first_ms full_ms bare_ms \
  floor_ms target_ms ratio
for spec in 12MP:4000:3000 24MP:6000:4000; do
  IFS=: read -r name w h <<<"$spec"
  jpg=$work/$name.jpg
  "$helper" make-jpeg "$jpg" "$w" "$h"
  : >"$work/results"
  for _ in $(seq 1 "$runs"); do run_pictova "$jpg" >>"$work/results"; done
  first=$(awk '{print $1}' "$work/results" | median)
  full=$(awk '{print $2}' "$work/results" | median)
  asked=$(awk '{print $4}' "$work/results" | median)
  client=$(awk '{print $3}' "$work/results" | head -1)
  floor=$("$helper" decode "$jpg" "${client%x*}" "${client#*x}" 0 "$runs" 2>/dev/null)
  read -r target ratio < <(awk -v b="$bare" -v f="$floor" -v q="$full" \
    'BEGIN {t = 1.3 * (b + f); printf "%.1f %.2f\n", t, q / (b + f)}')
  printf "%-8s %10s %10s %10s %10s %10s %12s %8s\n" "$name" "$asked" "$first" "$full" "$bare" \
    "$floor" "$target" "$ratio"
done
echo "(medians of $runs runs, ms from process start; asked: the view asks the cache for the"
echo " picture; first: coarse preview painted; full: full-quality picture painted; view client"
echo " area ${client:-?}; ratio = full / (bare + floor), target <= 1.30)"
