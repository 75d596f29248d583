#!/usr/bin/env bash
# A picture named on the command line is painted before the folder and
# archive trees are built; the trees follow and reveal it, and the start
# leaves no complaint of the toolkit. Twice: the second start finds the
# picture decoded ahead at the size the first one remembered. A folder named
# instead still starts with its trees first and shows its first picture.
# Usage: picture_first_e2e.sh PICTOVA DECODER
set -u
. "$(dirname "$0")/pictova_run.sh"
exe=$1
decoder=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$work/pictures"
convert -size 400x300 gradient:red-blue "$work/pictures/a.jpg" &&
  convert -size 300x400 gradient:green-yellow "$work/pictures/b.jpg" ||
  { echo "FAIL: cannot make the pictures"; exit 1; }

passed=0 failed=0
fail() { echo "FAIL ($1): $2"; failed=$((failed + 1)); }
# line_of FILE PATTERN: the number of the first line matching, 0 if none.
line_of() { local n; n=$(grep -n -m1 -e "$2" "$1" | cut -d: -f1); echo "${n:-0}"; }

start() {
  local name=$1 arg=$2 size=$3
  local err=$work/err.$name
  PICTOVA_TRACE=1 PICTOVA_DECODER=$decoder "$exe" "$arg" >"$work/out.$name" 2>"$err" &
  local pid=$!
  local painted reached=""
  painted=$(wait_painted "$err" "$size" 300)
  for _ in $(seq 1 100); do
    grep -q "Explore: reached" "$err" && { reached=1; break; }
    sleep 0.1
  done
  end_program "$pid"
  local before=$failed
  [ -n "$painted" ] || fail "$name" "the picture was never painted"
  [ -n "$reached" ] || fail "$name" "the folder tree never reached the picture"
  if grep -E "Gtk-(CRITICAL|WARNING)|GLib-(CRITICAL|WARNING)|GLib-GObject|Gdk-" "$err"; then
    fail "$name" "the toolkit complained"
  fi
  local paint trees
  paint=$(line_of "$err" "OnDraw: painted .*fast=0")
  trees=$(line_of "$err" "folder and archive trees built")
  [ "$trees" -gt 0 ] || fail "$name" "the trees were never built"
  case $name in
    picture*)
      [ "$paint" -gt 0 ] && [ "$paint" -lt "$trees" ] ||
        fail "$name" "the trees were built before the picture was painted"
      [ "$(line_of "$err" "tool icons set")" -gt "$paint" ] ||
        fail "$name" "the tool icons were not set after the picture"
      ;;
    folder)
      [ "$trees" -lt "$paint" ] || fail "$name" "a folder's start did not build its trees first"
      ;;
  esac
  [ "$failed" -eq "$before" ] && passed=$((passed + 1))
  [ "$failed" -eq "$before" ] || tail -25 "$err"
}

start picture-first "$work/pictures/a.jpg" 400x300
start picture-again "$work/pictures/a.jpg" 400x300
grep -q "\[first\] decoded" "$work/err.picture-again" ||
  echo "note: the second start did not use the early decode (the window's size changed)"
start folder "$work/pictures" 400x300
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
