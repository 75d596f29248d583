#!/usr/bin/env bash
# Kills a program that saves pictures, copies and moves folders with SIGKILL
# at random moments, again and again, and checks each time that every file
# is either the old one or the new one, whole, and that what the killed run
# left is only hidden temporaries, which the next run removes.
# Usage: file_ops_kill_e2e.sh DRIVER [ROUNDS]
set -uo pipefail
driver=$1
rounds=${2:-12}
work=$(mktemp -d)
shm=""
if [ -d /dev/shm ] && [ -w /dev/shm ]; then shm=$(mktemp -d /dev/shm/pictova-kill-XXXXXX); fi
trap 'rm -rf "$work" ${shm:+"$shm"}' EXIT
failures=0
interrupted=0  # runs killed while a temporary was being written

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Sleeps between 20 and 500 ms.
pause() { sleep "$(printf '0.%03d' $((RANDOM % 480 + 20)))"; }

# Starts the driver, lets it work a moment, kills it.
run_and_kill() {
  "$driver" "$@" &
  local pid=$!
  pause
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# Fails for every temporary left in the given folders once the next run has
# cleaned them; names other than hidden temporaries are the caller's.
check_cleaned() {
  if ls -A "$@" | grep -q '^\.pictova-tmp-'; then interrupted=$((interrupted + 1)); fi
  "$driver" clean "$@" || fail "clean failed"
  for folder in "$@"; do
    if ls -A "$folder" | grep -q '^\.pictova-tmp-'; then fail "temporaries left in $folder"; fi
  done
}

make_tree() {
  mkdir -p "$1/sub/deeper"
  head -c 3000000 /dev/urandom >"$1/one.bin"
  head -c 3000000 /dev/urandom >"$1/sub/two.bin"
  head -c 2000000 /dev/urandom >"$1/sub/deeper/three.bin"
  echo small >"$1/sub/deeper/.hidden"
  ln -s ../one.bin "$1/sub/link"
}

same_tree() { diff -r --no-dereference "$1" "$2" >/dev/null 2>&1; }

# --- saving over a picture ---------------------------------------------------
mkdir -p "$work/save" "$work/ref"
"$driver" picture A "$work/ref/a.bmp" && "$driver" picture B "$work/ref/b.bmp" ||
  { echo "cannot write the reference pictures" >&2; exit 1; }
cp "$work/ref/a.bmp" "$work/save/picture.bmp"
for ((i = 0; i < rounds; i++)); do
  run_and_kill save "$work/save/picture.bmp"
  if ! cmp -s "$work/save/picture.bmp" "$work/ref/a.bmp" &&
    ! cmp -s "$work/save/picture.bmp" "$work/ref/b.bmp"; then
    fail "save round $i: picture.bmp is neither the old nor the new picture"
  fi
  for name in $(ls -A "$work/save"); do
    case "$name" in picture.bmp | .pictova-tmp-*) ;; *) fail "save round $i: stray $name" ;; esac
  done
  check_cleaned "$work/save"
done

# --- copying a folder --------------------------------------------------------
make_tree "$work/tree"
cp -a "$work/tree" "$work/ref/tree"
mkdir -p "$work/copies"
for ((i = 0; i < rounds; i++)); do
  run_and_kill copy "$work/tree" "$work/copies"
  same_tree "$work/tree" "$work/ref/tree" || fail "copy round $i: the source changed"
  for name in $(ls -A "$work/copies"); do
    case "$name" in
      .pictova-tmp-*) ;;
      *) same_tree "$work/copies/$name" "$work/ref/tree" || fail "copy round $i: $name is not whole" ;;
    esac
  done
  check_cleaned "$work/copies"
  rm -rf "${work:?}/copies/"*
done

# --- moving a folder, on one disk and to another -----------------------------
for to in "$work/moved" ${shm:+"$shm"}; do
  mkdir -p "$work/home" "$to"
  for ((i = 0; i < rounds; i++)); do
    rm -rf "${work:?}/home/"* "${to:?}/"*
    cp -a "$work/ref/tree" "$work/home/tree"
    run_and_kill move "$work/home" "$to" tree
    whole=0
    for folder in "$work/home" "$to"; do
      for name in $(ls -A "$folder"); do
        case "$name" in
          .pictova-tmp-*) ;;
          *)
            if same_tree "$folder/$name" "$work/ref/tree"; then
              whole=$((whole + 1))
            else
              fail "move to $to round $i: $folder/$name is not whole"
            fi
            ;;
        esac
      done
    done
    [ "$whole" -ge 1 ] || fail "move to $to round $i: no whole tree is left"
    check_cleaned "$work/home" "$to"
  done
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "every killed save, copy and move left whole files and no temporaries ($rounds rounds each, $interrupted killed mid-write)"
