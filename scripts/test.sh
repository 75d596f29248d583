#!/usr/bin/env bash
# Installs what the tests need, builds and runs every test.
# Usage: scripts/test.sh [--sanitize | --tsan] [ctest args...]
#   (default)   release build, all tests
#   --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build, all tests
#   --tsan      ThreadSanitizer build, the tests labelled "threads"
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=release
ctest_args=()
case "${1:-}" in
  --sanitize) kind=asan; shift ;;
  --tsan) kind=tsan; shift; ctest_args+=(-L threads) ;;
esac
"$root/scripts/install-deps.sh"
if [ "$kind" = tsan ]; then
  # Only the threaded units run under ThreadSanitizer; build just those.
  PV_BUILD_TARGET=pv_thread_tests "$root/scripts/build.sh" "$kind"
else
  "$root/scripts/build.sh" "$kind"
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_odr_violation=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The toolkit's own thread bookkeeping is not instrumented; its internal
# accesses would be reported as races inside wx, not in our code.
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp:halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1"
# GTK prints harmless warnings about accessibility and themes under Xvfb.
export NO_AT_BRIDGE=1

cd "${PV_BUILD_DIR:-$root/build/$kind}"
ctest --output-on-failure --no-tests=error -j "$(nproc)" "${ctest_args[@]}" "$@"
