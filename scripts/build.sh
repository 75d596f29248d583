#!/usr/bin/env bash
# Configures and builds Pictova. Usage: scripts/build.sh [release|asan|tsan] [cmake args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
[ $# -gt 0 ] && shift
case "$kind" in
  release) args=(-DCMAKE_BUILD_TYPE=Release) ;;
  asan) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPV_SANITIZE=address) ;;
  tsan) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPV_SANITIZE=thread) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
dir="${PV_BUILD_DIR:-$root/build/$kind}"
cmake -S "$root" -B "$dir" "${args[@]}" "$@" >/dev/null
# PV_BUILD_TARGET may name several targets, separated by blanks.
# shellcheck disable=SC2086
cmake --build "$dir" -j "$(nproc)" ${PV_BUILD_TARGET:+--target $PV_BUILD_TARGET}
