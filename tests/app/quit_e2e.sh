#!/usr/bin/env bash
# How pictova ends when it is told to from outside:
#  - SIGTERM while a message box is open ends the box, closes the window,
#    writes the settings and exits with code 0;
#  - SIGTERM while a decoder never answers still ends the program at once;
#  - SIGKILL takes the decoder processes with the program.
# Usage: quit_e2e.sh PICTOVA FAULTY_DECODER
set -u
exe=$1
faulty=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/pictova"
passed=0
failed=0

fail() { echo "FAIL: $*"; failed=$((failed + 1)); bad=1; }

# The id of a visible window named exactly $1, waiting up to 20 s.
wait_window() {
  local id=""
  for _ in $(seq 1 200); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}

# Waits up to $2 tenths of a second for process $1 to end; false if it runs on.
wait_end() {
  for _ in $(seq 1 "$2"); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  ! kill -0 "$1" 2>/dev/null
}

# A process counts as gone once it is no more than a zombie.
gone() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}

check_sanitizer() {
  if grep -q "ERROR: LeakSanitizer\|ERROR: AddressSanitizer\|runtime error:" "$1"; then
    fail "sanitizer report"; cat "$1"
  fi
}

# 1. A message box open when SIGTERM comes: Option > Generate Config File
#    announces the new settings file in a box.
bad=0
mkdir -p "$work/pics"
"$work/pictova" >"$work/out1" 2>"$work/err1" &
pid=$!
main=$(wait_window Pictova)
sleep 1
xdotool windowfocus --sync "$main" 2>/dev/null
xdotool key alt+o 2>/dev/null
sleep 0.5
xdotool key g 2>/dev/null
box=$(wait_window "Generate Config File")
[ -z "$box" ] && fail "no message box appeared"
generated=$(stat -c %y "$work/pictova.ini" 2>/dev/null)
sleep 0.1
sleep 0.3
kill -TERM "$pid" 2>/dev/null
if ! wait_end "$pid" 100; then
  fail "pictova still runs 10 s after SIGTERM with a box open"; kill -KILL "$pid"
fi
wait "$pid"; status=$?
echo "box open at SIGTERM: exit code $status"
[ "$status" -ne 0 ] && fail "exit code $status with a box open at SIGTERM"
[ "$(stat -c %y "$work/pictova.ini" 2>/dev/null)" = "$generated" ] && fail "settings were not written at exit"
check_sanitizer "$work/err1"
[ $bad -eq 0 ] && passed=$((passed + 1))

# 2. A decoder that never answers when SIGTERM comes.
bad=0
printf 'not really a picture' >"$work/pics/hang-the-decoder.png"
PICTOVA_DECODER=$faulty "$work/pictova" "$work/pics/hang-the-decoder.png" >"$work/out2" 2>"$work/err2" &
pid=$!
[ -z "$(wait_window Pictova)" ] && fail "no main window with a hanging decoder"
sleep 2
decoders=$(pgrep -P "$pid" | tr '\n' ' ')
kill -TERM "$pid" 2>/dev/null
start=$(date +%s%N)
if ! wait_end "$pid" 100; then
  fail "pictova still runs 10 s after SIGTERM while a decoder hangs"; kill -KILL "$pid"
fi
wait "$pid"; status=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "hanging decoder at SIGTERM: exit code $status after $ms ms"
[ "$status" -ne 0 ] && fail "exit code $status with a hanging decoder"
for d in $decoders; do
  for _ in $(seq 1 50); do gone "$d" && break; sleep 0.1; done
  gone "$d" || fail "decoder $d outlived the program"
done
check_sanitizer "$work/err2"
[ $bad -eq 0 ] && passed=$((passed + 1))

# 3. SIGKILL: the decoders, one of them busy for ever, end with the program.
bad=0
PICTOVA_DECODER=$faulty "$work/pictova" "$work/pics/hang-the-decoder.png" >"$work/out3" 2>"$work/err3" &
pid=$!
[ -z "$(wait_window Pictova)" ] && fail "no main window before SIGKILL"
sleep 1
decoders=$(pgrep -P "$pid" | tr '\n' ' ')
[ -z "$decoders" ] && fail "no decoder ran"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
for d in $decoders; do
  for _ in $(seq 1 50); do gone "$d" && break; sleep 0.1; done
  if ! gone "$d"; then fail "decoder $d outlived the killed program"; kill -KILL "$d"; fi
done
echo "decoders of a killed program: $decoders"
[ $bad -eq 0 ] && passed=$((passed + 1))

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
