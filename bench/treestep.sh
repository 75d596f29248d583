#!/usr/bin/env bash
# Stepping through a folder with the folder tree: starts the real pictova
# under Xvfb on a folder of 30 generated 24 MP JPEGs with the trace sink on,
# shows the tree (F10), gives it the keyboard and presses Down once per
# second. Per step it prints the time from the key press to the painted
# full-quality picture, read from the trace's wall-clock stamps, and then the
# median of the steps after the first five (prefetch has caught up by then).
# Target: median under 15 ms.
#
# Usage: bench/treestep.sh [BUILD_DIR] [STEPS] [PAUSE_S]
#        (default build/release, 29 steps, 1 s). Needs xdotool.
# PV_TREESTEP_LOG=FILE keeps the program's trace, PV_TREESTEP_SHOT=FILE.png a
# screenshot taken once the tree is shown. The first column includes
# xdotool's own start-up; the second starts at the view's cache request.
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
if [ -z "${PV_TREESTEP_UNDER_X:-}" ]; then
  PV_TREESTEP_UNDER_X=1 exec "$root/scripts/run-headless.sh" "$0" "$build" "$steps" "$pause"
fi

work=$(mktemp -d)
trap 'kill "${pid:-0}" 2>/dev/null || true; [ -n "${PV_TREESTEP_LOG:-}" ] && cp "$log" "$PV_TREESTEP_LOG"; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$work/pics"
export PICTOVA_TRACE=1 NO_AT_BRIDGE=1

"$helper" make-jpeg "$work/pics/p00.jpg" 6000 4000
for i in $(seq 1 29); do cp "$work/pics/p00.jpg" "$work/pics/p$(printf %02d "$i").jpg"; done

log=$work/pictova.log
"$exe" "$work/pics" 2>"$log" >/dev/null &
pid=$!
for _ in $(seq 1 600); do
  grep -q "OnDraw: painted.*fast=0" "$log" 2>/dev/null && break
  sleep 0.05
done
win=$(xdotool search --sync --pid "$pid" --onlyvisible 2>/dev/null | tail -1)
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
xdotool key F10
sleep 1
# Give the tree the keyboard with a click on a row above the selection, then
# walk Down until the first picture is selected again.
eval "$(xdotool getwindowgeometry --shell "$win")"
shown=$(grep -c "ShowPicture: .*p00.jpg" "$log" || true)
xdotool mousemove "$((X + 80))" "$((Y + HEIGHT / 2))" click 1
for _ in $(seq 1 500); do
  sleep 0.3
  [ "$(grep -c "ShowPicture: .*p00.jpg" "$log" || true)" -gt "$shown" ] && break
  xdotool key Down
done
[ -n "${PV_TREESTEP_SHOT:-}" ] && import -window root "$PV_TREESTEP_SHOT"
sleep "$pause"

# Seconds since midnight of a trace line's "HH:MM:SS.mmm" stamp.
stamp() { awk -F'[: ]' '{printf "%.6f\n", $1 * 3600 + $2 * 60 + $3}'; }
: >"$work/steps"
for i in $(seq 1 "$steps"); do
  before=$(wc -l <"$log")
  # Stamped before xdotool starts, so the key time includes its start-up
  # (tens of milliseconds); "asked" starts at the view's cache request.
  pressed=$(date +%H:%M:%S.%N | stamp)
  xdotool key Down
  sleep "$pause"
  tail -n +"$((before + 1))" "$log" >"$work/segment"
  # The picture the step reached (the walk above may overshoot by one).
  name=$(grep -m1 -o "GetFiBitmap: getting [^,]*" "$work/segment" | sed 's|.*/||' || true)
  [ -n "$name" ] || { echo "step $i: no picture asked for within ${pause}s"; continue; }
  # A cache hit paints the full-quality picture at once; a miss paints a
  # coarse preview first and the loader's picture later (fast=0).
  if grep -q "GetFiBitmap: hit! .*/$name" "$work/segment"; then
    painted=$(grep -m1 "OnDraw: painted .*/$name" "$work/segment" | stamp || true)
  else
    painted=$(grep -m1 "OnDraw: painted .*/$name.*fast=0" "$work/segment" | stamp || true)
  fi
  asked=$(grep -m1 "GetFiBitmap: getting .*/$name" "$work/segment" | stamp || true)
  if [ -n "$painted" ]; then
    awk -v a="$pressed" -v q="${asked:-$pressed}" -v b="$painted" -v n="$name" \
      'BEGIN {printf "%s %.1f %.1f\n", n, (b - a) * 1000, (b - q) * 1000}' | tee -a "$work/steps"
  else
    echo "$name no full-quality paint within ${pause}s"
  fi
done
echo "(columns: picture, key to painted full-quality picture in ms, cache request to paint)"
for col in 2 3; do
  tail -n +6 "$work/steps" | awk -v c="$col" '{print $c}' | sort -n |
    awk -v c="$col" '{v[NR]=$1} END {if (NR) printf "median of column %d after step 5: %s ms (%d steps)\n", c, v[int((NR+1)/2)], NR; else print "no steps measured"}'
done
