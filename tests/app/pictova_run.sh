# Shell functions the end-to-end scripts share; sourced, not run.

# wait_painted ERR WxH [TRIES]: waits (TRIES tenths of a second, default 300)
# until the trace in ERR says a WxH picture was painted at full quality;
# prints 1 when it was, nothing when not.
wait_painted() {
  local err=$1 size=$2 tries=${3:-300}
  for _ in $(seq 1 "$tries"); do
    if grep -q "OnDraw: painted .* $size .*fast=0" "$err" 2>/dev/null; then echo 1; return; fi
    sleep 0.1
  done
}

# end_program PID: SIGTERM, ten seconds to end, then SIGKILL; reaps it.
end_program() {
  local pid=$1
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
