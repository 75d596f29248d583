#!/usr/bin/env bash
# Start-up to picture, pictova beside the other viewers users compare it with.
#
# Generates a 12 MP and a 24 MP JPEG (four quadrants of distinct saturated
# colours with light and shade and grain) and, in interleaved rounds, starts
# every viewer once per picture and round in a rotating order under one screen
# detector (pv_startup_bench watch): it samples a sparse grid of the X screen
# after every draw, at most every 2 ms, and reports the ms from the viewer's
# start (fork) to the whole picture on the screen
# ("shown") and to the last change of the picture's pixels before 500 ms
# without change ("settled": the final, full-quality picture). The viewers are
#   pictova (with its trace sink on, read in the same run),
#   a bare wx frame painting the picture's colours as flat fields,
#   feh, eog, geeqie, gThumb, Ristretto and qimgv where installed
#   (bench/install-peers.sh installs them; missing ones are left out).
# Each viewer has a fresh HOME of its own for the whole run and one unmeasured
# warm-up start, so every start measured is an ordinary start of a viewer
# already used once (and the disk cache holds every viewer's libraries).
# Every start waits for the processors to be idle first (see wait_quiet).
#
# From pictova's trace, as precise figures: ms from process start to the view
# asking for the picture, to the first painted picture and to the
# full-quality painted picture; the bare frame's ms to its first paint; and the
# engine's scaled-decode floor (LoadFiBitmap at the view's size, full quality,
# the loader's own call). Targets: full quality within 1.3 x (bare frame +
# decode floor), and settled no later than the fastest peer's.
#
# Usage: bench/startup.sh [BUILD_DIR] [ROUNDS]   (default build/release, 5;
# medians over the rounds are printed). Environment: PV_STARTUP_HELPER, the
# pv_startup_bench to use (default BUILD_DIR/bench/pv_startup_bench);
# PV_STARTUP_PEERS, the peers to try (default "feh eog geeqie gthumb ristretto
# qimgv"; empty for pictova alone). Always runs under an X server and session
# bus of its own (scripts/run-headless.sh: 1920 x 1200, no window manager).
# The machine's load average is printed with the figures: on a busy machine
# they spread widely, and only figures from one run compare.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
rounds=${2:-5}
exe=$build/pictova
helper=${PV_STARTUP_HELPER:-$build/bench/pv_startup_bench}
for f in "$exe" "$helper"; do
  [ -x "$f" ] || { echo "missing $f: build first (scripts/build.sh release)" >&2; exit 2; }
done
helper=$(cd "$(dirname "$helper")" && pwd)/$(basename "$helper")
if [ -z "${PV_STARTUP_WORK:-}" ]; then
  # The session bus and the services it starts (settings stores and the like)
  # take their home from here: a temporary one, never the user's.
  PV_STARTUP_WORK=$(mktemp -d)
  export PV_STARTUP_WORK HOME=$PV_STARTUP_WORK/session
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  # Removed only once the bus and its services have ended: they write their
  # settings on the way out.
  trap 'rm -rf "$PV_STARTUP_WORK"' EXIT
  # The session bus logs every service it starts; those lines say nothing here.
  "$root/scripts/run-headless.sh" "$0" "$build" "$rounds" \
    2> >(grep --line-buffered -vE '^dbus-daemon\[|xfconfd-CRITICAL|^$' >&2)
  exit
fi
peers=${PV_STARTUP_PEERS-feh eog geeqie gthumb ristretto qimgv}

work=$PV_STARTUP_WORK
export NO_AT_BRIDGE=1

median() { sort -n | awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]; else print "nan"}'; }
# Elapsed milliseconds of the first trace line matching $2 in file $1 (nan if none).
elapsed() {
  local ms
  ms=$(grep -m1 -E "$2" "$1" | sed -E 's/^[^+]*\+([0-9.]+)ms.*/\1/' || true)
  echo "${ms:-nan}"
}

# A fresh home for viewer $1, with what keeps first-start questions away.
make_home() {
  local home=$work/home/$1
  mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/.local/state"
  case $1 in
    ristretto)
      # Without a thumbnail service ristretto says so in a box over the picture
      # at every start, unless told not to (its settings live in the session's
      # settings service).
      xfconf-query -c ristretto -p /errors/missing-thumbnailer -n -t bool -s false || true
      # Its first window is 600 x 440; as big as the bare frame instead.
      xfconf-query -c ristretto -p /window/width -n -t int -s 1000 || true
      xfconf-query -c ristretto -p /window/height -n -t int -s 618 || true
      ;;
  esac
  echo "$home"
}

# The command line of viewer $1 showing $2, fitted into its window.
viewer_command() {
  case $1 in
    pictova) echo "$exe $2" ;;
    bare-wx) echo "$helper bare-frame hold" ;;
    # Without a window size feh shows the picture unscaled, mostly off the screen.
    feh) echo "feh --geometry 1000x618 --scale-down $2" ;;
    # Its first window is 720 x 540, mostly file lists; as big as the bare frame.
    geeqie) echo "geeqie --geometry=1000x618+0+0 $2" ;;
    *) echo "$1 $2" ;;
  esac
}

# Waits (at most 5 s) until the processors have been nearly idle for 100 ms:
# services a viewer started (thumbnailers, settings and metadata daemons of
# the session) may go on working after it ended, and would otherwise take a
# processor from whichever viewer comes next.
wait_quiet() {
  local a b
  for _ in $(seq 1 50); do
    read -r -a a < <(head -1 /proc/stat)
    sleep 0.1
    read -r -a b < <(head -1 /proc/stat)
    local total=0 idle=$(( (b[4] + b[5]) - (a[4] + a[5]) ))
    for i in 1 2 3 4 5 6 7 8; do total=$((total + b[i] - a[i])); done
    [ "$total" -gt 0 ] && [ $((idle * 100 / total)) -ge 90 ] && return
  done
}

# One start of viewer $1 on picture $2 under the detector; appends to
# $work/res.$1.$3 "shown settled on-screen" and, for pictova, "asked first
# full client" from its trace, for the bare frame its traced paint.
run_one() {
  local viewer=$1 jpg=$2 tag=$3 timeout=${4:-20000}
  local home=$work/home/$viewer log=$work/log.$viewer
  local -a command
  read -r -a command <<<"$(viewer_command "$viewer" "$jpg")"
  : >"$log"
  wait_quiet
  local out
  out=$(env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" PICTOVA_TRACE=1 \
    "$helper" watch --timeout "$timeout" --log "$log" -- "${command[@]}" 2>>"$work/watch.err") || true
  case $out in
    nan* | "")
      out="nan nan 0x0"
      # What the viewer said last, to tell a crash from a slow start.
      tail -n 2 "$log" | cut -c1-160 | sed "s|^|watch: $viewer said: |" >>"$work/watch.err"
      ;;
  esac
  case $viewer in
    pictova)
      local client
      client=$(grep -m1 "OnDraw: painted" "$log" | sed -E 's/.* in ([0-9]+x[0-9]+) .*/\1/' || true)
      out="$out $(elapsed "$log" "GetFiBitmap: getting") $(elapsed "$log" "OnDraw: painted")"
      out="$out $(elapsed "$log" "OnDraw: painted.*fast=0") ${client:-0x0}"
      ;;
    bare-wx) out="$out $(elapsed "$log" "bare frame painted")" ;;
  esac
  echo "$out" >>"$work/res.$viewer.$tag"
}

loadavg() { cut -d' ' -f1-3 /proc/loadavg; }

pictures=(12MP:4000:3000 24MP:6000:4000)
for spec in "${pictures[@]}"; do
  IFS=: read -r name w h <<<"$spec"
  # Each picture alone in its folder: browsers among the viewers list it.
  mkdir -p "$work/pictures/$name"
  "$helper" make-jpeg "$work/pictures/$name/$name.jpg" "$w" "$h"
done

viewers=(pictova)
if { "$helper" 2>&1 || true; } | grep -q "watch"; then
  viewers+=(bare-wx)
  for p in $peers; do
    if command -v "$p" >/dev/null; then viewers+=("$p"); else echo "note: $p is not installed (bench/install-peers.sh)"; fi
  done
else
  echo "note: $helper has no screen detector (built without Xlib): pictova's trace only"
fi

# Without the detector pictova is timed from its trace alone, as it ends.
run_pictova_traced() {
  local log=$work/log.pictova
  wait_quiet
  env HOME="$work/home/pictova" XDG_CONFIG_HOME="$work/home/pictova/.config" PICTOVA_TRACE=1 \
    "$exe" "$1" 2>"$log" >/dev/null &
  local pid=$!
  for _ in $(seq 1 600); do
    grep -q "OnDraw: painted.*fast=0" "$log" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local client
  client=$(grep -m1 "OnDraw: painted" "$log" | sed -E 's/.* in ([0-9]+x[0-9]+) .*/\1/' || true)
  echo "nan nan 0x0 $(elapsed "$log" "GetFiBitmap: getting") $(elapsed "$log" \
    "OnDraw: painted") $(elapsed "$log" "OnDraw: painted.*fast=0") ${client:-0x0}" \
    >>"$work/res.pictova.$2"
}
run_bare_traced() {
  wait_quiet
  env PICTOVA_TRACE=1 "$helper" bare-frame 2>"$work/log.bare" >/dev/null || true
  echo "nan nan 0x0 $(elapsed "$work/log.bare" "bare frame painted")" >>"$work/res.bare-wx.$1"
}

before=$(loadavg)
echo "load average before: $before; $(nproc) cores"
echo "warm-up start of each viewer (not measured)..."
kept=()
for v in "${viewers[@]}"; do
  make_home "$v" >/dev/null
  if [ ${#viewers[@]} -eq 1 ]; then
    run_pictova_traced "$work/pictures/12MP/12MP.jpg" warm
    kept+=("$v")
    continue
  fi
  : >"$work/watch.err"
  run_one "$v" "$work/pictures/12MP/12MP.jpg" warm 30000
  if grep -q "^[0-9]" "$work/res.$v.warm" 2>/dev/null; then
    kept+=("$v")
  else
    echo "note: $v left out: $(tr '\n' ' ' <"$work/watch.err")"
  fi
done
viewers=("${kept[@]}")

echo "measuring ${#viewers[@]} viewers, $rounds rounds..."
: >"$work/watch.err"
n=${#viewers[@]}
for r in $(seq 0 $((rounds - 1))); do
  order=("${pictures[@]}")
  [ $((r % 2)) -eq 0 ] || order=("${pictures[1]}" "${pictures[0]}")
  for spec in "${order[@]}"; do
    name=${spec%%:*}
    jpg=$work/pictures/$name/$name.jpg
    if [ "${viewers[*]}" = pictova ]; then
      run_pictova_traced "$jpg" "$name"
      run_bare_traced "$name"
      continue
    fi
    for i in $(seq 0 $((n - 1))); do
      run_one "${viewers[$(((i + r) % n))]}" "$jpg" "$name"
    done
  done
done
after=$(loadavg)
echo "load average after:  $after"

# Median of column $2 of viewer $1's results for picture $3 (nan when none).
col() { awk -v c="$2" '$c != "nan" && $c != "" {print $c}' "$work/res.$1.$3" 2>/dev/null | median; }
# Starts of viewer $1 on picture $2 that showed no picture or never settled.
misses() { awk '$2 == "nan"' "$work/res.$1.$2" 2>/dev/null | wc -l; }

echo
if [ "${viewers[*]}" = pictova ]; then
  echo "(no screen detector run: pictova alone, timed by its trace)"
else
  echo "Screen detector (medians of $rounds rounds, ms from the viewer's start):"
  printf "%-8s %-10s %9s %10s %11s %7s\n" picture viewer shown_ms settled_ms on_screen misses
  for spec in "${pictures[@]}"; do
    name=${spec%%:*}
    for v in "${viewers[@]}"; do
      # The size most starts showed the picture at.
      size=$(awk '$3 != "0x0" {print $3}' "$work/res.$v.$name" 2>/dev/null | sort | uniq -c |
        sort -rn | awk 'NR == 1 {print $2}')
      printf "%-8s %-10s %9s %10s %11s %7s\n" "$name" "$v" "$(col "$v" 1 "$name")" \
        "$(col "$v" 2 "$name")" "${size:-?}" "$(misses "$v" "$name")"
    done
  done
  echo "(shown: the whole picture on the screen; settled: its last change before 500 ms without"
  echo " one, the full-quality picture; on_screen: the picture's size there; misses: starts"
  echo " that showed no picture within 20 s or never settled)"
  if [ -s "$work/watch.err" ]; then
    echo "detector notes:"
    sort "$work/watch.err" | uniq -c | sed 's/^/  /'
  fi
fi
echo
echo "Summary (medians of $rounds rounds; trace: ms from process start, detector: settled ms):"
printf "%-8s %8s %8s %8s %8s %8s %9s %6s %9s %-10s %9s %8s\n" picture asked first full bare \
  floor target ratio pv_screen fastest_peer peer_ms pv/peer
for spec in "${pictures[@]}"; do
  name=${spec%%:*}
  asked=$(col pictova 4 "$name")
  first=$(col pictova 5 "$name")
  full=$(col pictova 6 "$name")
  client=$(awk '$7 ~ /^[1-9][0-9]*x[1-9][0-9]*$/ {print $7}' "$work/res.pictova.$name" | head -1)
  bare=$(col bare-wx 4 "$name")
  floor=nan
  if [ -n "$client" ]; then
    floor=$("$helper" decode "$work/pictures/$name/$name.jpg" "${client%x*}" "${client#*x}" 0 \
      "$rounds" 2>/dev/null || echo nan)
  fi
  read -r target ratio < <(awk -v b="$bare" -v f="$floor" -v q="$full" \
    'BEGIN {if (b == "nan" || f == "nan" || q == "nan") {print "nan nan"; exit}
            t = 1.3 * (b + f); printf "%.1f %.2f\n", t, q / (b + f)}')
  screen=$(col pictova 2 "$name")
  best=- best_ms=nan
  for v in "${viewers[@]}"; do
    case $v in pictova | bare-wx) continue ;; esac
    ms=$(col "$v" 2 "$name")
    [ "$ms" != nan ] || continue
    if [ "$best_ms" = nan ] || awk -v a="$ms" -v b="$best_ms" 'BEGIN {exit !(a < b)}'; then
      best=$v best_ms=$ms
    fi
  done
  vs=$(awk -v a="$screen" -v b="$best_ms" \
    'BEGIN {if (a == "nan" || b == "nan") print "nan"; else printf "%.2f\n", a / b}')
  printf "%-8s %8s %8s %8s %8s %8s %9s %6s %9s %-10s %9s %8s\n" "$name" "$asked" "$first" \
    "$full" "$bare" "$floor" "$target" "$ratio" "$screen" "$best" "$best_ms" "$vs"
done
echo "(asked: the view asks the cache for the picture; first: coarse preview painted; full:"
echo " full-quality picture painted; bare: bare wx frame's first paint; floor: scaled decode at"
echo " the view's client area ${client:-?}; target = 1.3 x (bare + floor); ratio = full /"
echo " (bare + floor), target <= 1.30; pv_screen: pictova settled on the detector; fastest_peer"
echo " and peer_ms: the peer with the lowest median settled; pv/peer, target <= 1.00)"
echo "load average (1, 5, 15 min) before: $before, after: $after, on $(nproc) cores"
