#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while.
# Usage: fuzz/run.sh [seconds per target, default 120] [target...]
# Targets: location command_line settings jpeg_orientation jpeg_eighth bitmap_wire.
# Needs: scripts/install-deps.sh fuzz. Corpora grow in build/fuzz/corpus/;
# crashes are written to build/fuzz/findings/ and make the script fail.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(location command_line settings jpeg_orientation jpeg_eighth bitmap_wire)
build="$root/build/fuzz"

CXX=clang++ CC=clang cmake -S "$root/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 2 --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  echo "== $target: $seconds s"
  if ! "$build/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$root/fuzz/seeds/$target"; then
    echo "== $target: FAILED, see $findings" >&2
    status=1
  fi
done
exit $status
