#!/usr/bin/env bash
# A slide show at a viewing pace: starts the real pictova under Xvfb as
# "pictova full slideshow 1 once FOLDER" on a folder of 30 generated 24 MP
# JPEGs with the trace sink on, lets the show run to its end and prints, per
# step, the time from the show's request for the next picture to the painted
# full-quality picture (trace stamps), whether it was a cache hit, and the
# median of the steps after the first two. Target: every step after the
# first two a hit, median under 15 ms.
#
# Usage: bench/slideshow.sh [BUILD_DIR] [PICTURES]   (default build/release, 30)
# PV_SLIDESHOW_LOG=FILE keeps the program's trace.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
count=${2:-30}
exe=$build/pictova
helper=$build/bench/pv_startup_bench
for f in "$exe" "$helper"; do
  [ -x "$f" ] || { echo "missing $f: build first (scripts/build.sh release)" >&2; exit 2; }
done
if [ -z "${PV_SLIDESHOW_UNDER_X:-}" ]; then
  PV_SLIDESHOW_UNDER_X=1 exec "$root/scripts/run-headless.sh" "$0" "$build" "$count"
fi

work=$(mktemp -d)
trap 'kill "${pid:-0}" 2>/dev/null || true; [ -n "${PV_SLIDESHOW_LOG:-}" ] && cp "$log" "$PV_SLIDESHOW_LOG"; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$work/pics"
export PICTOVA_TRACE=1 NO_AT_BRIDGE=1

"$helper" make-jpeg "$work/pics/p00.jpg" 6000 4000
for i in $(seq 1 $((count - 1))); do cp "$work/pics/p00.jpg" "$work/pics/p$(printf %02d "$i").jpg"; done

log=$work/pictova.log
"$exe" full slideshow 1 once "$work/pics" 2>"$log" >/dev/null &
pid=$!
for _ in $(seq 1 $((count * 30))); do
  grep -q "SlideShow: ended" "$log" 2>/dev/null && break
  sleep 0.1
done
grep -q "SlideShow: ended" "$log" || echo "the show did not end within the time allowed"

# Seconds since midnight of a trace line's "HH:MM:SS.mmm" stamp.
stamp() { awk -F'[: ]' '{printf "%.6f\n", $1 * 3600 + $2 * 60 + $3}'; }
: >"$work/steps"
mapfile -t starts < <(grep -n "SlideShow: next after" "$log" | cut -d: -f1)
total=$(wc -l <"$log")
step=0
for at in "${starts[@]}"; do
  step=$((step + 1))
  # From this request up to the next one.
  next=$((total + 1))
  [ "$step" -lt "${#starts[@]}" ] && next=${starts[$step]}
  sed -n "${at},$((next - 1))p" "$log" >"$work/segment"
  name=$(grep -m1 -o "GetFiBitmap: getting [^,]*" "$work/segment" | sed 's|.*/||' || true)
  [ -n "$name" ] || { echo "step $step: the show ran out"; continue; }
  asked=$(head -n1 "$work/segment" | stamp)
  if grep -q "GetFiBitmap: hit! .*/$name" "$work/segment"; then
    kind=hit
    painted=$(grep -m1 "OnDraw: painted .*/$name" "$work/segment" | stamp || true)
  else
    kind=miss
    painted=$(grep -m1 "OnDraw: painted .*/$name.*fast=0" "$work/segment" | stamp || true)
  fi
  if [ -n "$painted" ]; then
    awk -v s="$step" -v a="$asked" -v b="$painted" -v n="$name" -v k="$kind" \
      'BEGIN {printf "%d %s %s %.1f\n", s, n, k, (b - a) * 1000}' | tee -a "$work/steps"
  else
    echo "$step $name $kind no full-quality paint"
  fi
done
echo "(columns: step, picture, cache, show's request to painted full-quality picture in ms)"
tail -n +3 "$work/steps" | awk '$3 != "hit" {m++} END {printf "misses after step 2: %d of %d\n", m, NR}'
tail -n +3 "$work/steps" | awk '{print $4}' | sort -n |
  awk '{v[NR]=$1} END {if (NR) printf "median after step 2: %s ms (%d steps)\n", v[int((NR+1)/2)], NR; else print "no steps measured"}'
