#!/usr/bin/env bash
# What a new user meets when opening: an archive of every kind the program
# reads named on the command line ("Open with" in a file manager) opens in
# archive mode and shows its first picture from the archive tree; a start
# without arguments shows the favourite folder and its first picture; and
# Ctrl+Z ("Minimize") on a desktop without a notification area leaves the
# window where the user can reach it (iconified under a window manager,
# still on the screen without one), never hidden with no icon to click.
# Usage: open_e2e.sh PICTOVA DECODER
set -u
. "$(dirname "$0")/pictova_run.sh"
exe=$1
decoder=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$work/bin" "$work/pages" "$work/fav/inner"
# A copy of its own, so that the settings next to it are this test's.
cp "$exe" "$work/bin/pictova"
convert -size 360x240 gradient:red-blue "$work/pages/01 cover.jpg" &&
  convert -size 200x300 gradient:green-yellow "$work/pages/02 page.png" &&
  convert -size 320x200 gradient:white-black "$work/fav/best.jpg" ||
  { echo "FAIL: cannot make the pictures"; exit 1; }

passed=0 failed=0
fail() { echo "FAIL ($1): $2"; failed=$((failed + 1)); }

# archive NAME COMMAND MARK: makes NAME in $work with COMMAND (run in the
# pages folder, "OUT" standing for the archive) and starts the program on it.
archive() {
  local name=$1 command=$2 mark=$3
  local file=$work/$name err=$work/err.$name
  (cd "$work/pages" && eval "${command//OUT/\"$file\"}") >/dev/null 2>&1 ||
    { fail "$name" "cannot make the archive"; return; }
  PICTOVA_TRACE=1 PICTOVA_DECODER=$decoder "$work/bin/pictova" "$file" >"$work/out" 2>"$err" &
  local pid=$!
  local painted=""
  for _ in $(seq 1 200); do
    if grep -q "OnDraw: painted .*${mark}01 cover.jpg 360x240 .*fast=0" "$err"; then
      painted=1
      break
    fi
    sleep 0.1
  done
  if [ -n "$painted" ]; then
    # Shown from the archive tree: the status bar names the member.
    sleep 0.3
  fi
  end_program "$pid"
  if [ -z "$painted" ]; then
    fail "$name" "its first picture was never shown from inside the archive"
    grep "OnDraw: painted\|Explore" "$err" | tail -5
    return
  fi
  passed=$((passed + 1))
}

archive pics.zip "zip -q OUT '01 cover.jpg' '02 page.png'" "#zip:"
archive comic.cbz "zip -q OUT '01 cover.jpg' '02 page.png'" "#zip:"
archive pics.tar "bsdtar -cf OUT '01 cover.jpg' '02 page.png'" "#tar:"
archive comic.cbt "bsdtar -cf OUT '01 cover.jpg' '02 page.png'" "#tar:"
archive pics.tar.gz "bsdtar -czf OUT '01 cover.jpg' '02 page.png'" "#gzip:#tar:"
archive pics.tgz "bsdtar -czf OUT '01 cover.jpg' '02 page.png'" "#gzip:#tar:"
archive pics.tar.xz "bsdtar -cJf OUT '01 cover.jpg' '02 page.png'" "#xz:#tar:"
archive pics.tar.bz2 "bsdtar -cjf OUT '01 cover.jpg' '02 page.png'" "#bzip2:#tar:"
archive pics.tar.zst "bsdtar --zstd -cf OUT '01 cover.jpg' '02 page.png'" "#zstd:#tar:"
archive pics.7z "bsdtar --format 7zip -cf OUT '01 cover.jpg' '02 page.png'" "#7z:"
archive comic.cb7 "bsdtar --format 7zip -cf OUT '01 cover.jpg' '02 page.png'" "#7z:"

# A start without arguments: the favourite folder is located.
printf '[Traverse]\nFavorite=%s\n' "$work/fav" >"$work/bin/pictova.ini"
PICTOVA_TRACE=1 PICTOVA_DECODER=$decoder "$work/bin/pictova" >"$work/out" 2>"$work/err.fav" &
pid=$!
painted=$(wait_painted "$work/err.fav" 320x200 200)
reached=""
for _ in $(seq 1 100); do
  grep -q "Explore: reached $work/fav/best.jpg" "$work/err.fav" && { reached=1; break; }
  sleep 0.1
done
end_program "$pid"
if [ -z "$painted" ] || [ -z "$reached" ]; then
  fail favourite "the favourite folder was not shown at a start without arguments"
  grep "OnDraw: painted\|Explore" "$work/err.fav" | tail -5
else
  passed=$((passed + 1))
fi
# A favourite that is gone is no error: the start is as without one.
printf '[Traverse]\nFavorite=%s\n' "$work/gone" >"$work/bin/pictova.ini"
"$work/bin/pictova" >"$work/out" 2>"$work/err.gone" &
pid=$!
id=""
for _ in $(seq 1 100); do
  id=$(xdotool search --onlyvisible --name '^Pictova$' 2>/dev/null | head -1)
  [ -n "$id" ] && break
  sleep 0.1
done
end_program "$pid"
if [ -z "$id" ]; then fail "gone favourite" "no window came up"; else passed=$((passed + 1)); fi
rm -f "$work/bin/pictova.ini"

# Ctrl+Z where there is no tray: the window stays reachable.
"$work/bin/pictova" "$work/fav/best.jpg" >"$work/out" 2>"$work/err.min" &
pid=$!
id=""
for _ in $(seq 1 100); do
  id=$(xdotool search --onlyvisible --name '^Pictova$' 2>/dev/null | head -1)
  [ -n "$id" ] && break
  sleep 0.1
done
sleep 1
state=""
if [ -n "$id" ]; then
  xdotool windowfocus --sync "$id" key ctrl+z 2>/dev/null
  for _ in $(seq 1 30); do
    sleep 0.1
    if xprop -id "$id" WM_STATE 2>/dev/null | grep -q "window state: Iconic"; then
      state=iconic
      break
    fi
  done
  [ -z "$state" ] && xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable" && state=shown
fi
end_program "$pid"
if [ -z "$id" ]; then
  fail minimize "no window came up"
elif [ -z "$state" ]; then
  fail minimize "Ctrl+Z hid the window with no tray to bring it back from"
elif [ -n "${PV_WINDOW_MANAGER:-}" ] && [ "$state" != iconic ]; then
  fail minimize "the window manager was not asked to iconify the window"
else
  passed=$((passed + 1))
fi

if grep -l "ERROR: LeakSanitizer\|ERROR: AddressSanitizer\|runtime error:" "$work"/err.* 2>/dev/null; then
  fail sanitizer "a start above ended with a sanitizer report"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
