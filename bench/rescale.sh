#!/usr/bin/env bash
# Batch rescale, side by side with vipsthumbnail. Generates COUNT 12 MP
# JPEGs (4000 x 3000, eight different pictures repeated), then rescales them
# all to 640 x 480 JPEG (quality 90):
#   1. vipsthumbnail --size 640x480! with as many processes as cores,
#   2. Pictova's rescale tasks (pv_rescale_bench), the pictures split over as
#      many tasks as cores, all running at once (decoding in the decoder
#      processes, reduced to twice the copy's size),
#   3. `pictova rescale`, the one-task command line, for reference;
# then the PSNR of Pictova's copies against a bilinear rescale of the full
# decode. Prints every figure; asserts nothing.
#
# Usage: bench/rescale.sh [BUILD_DIR] [COUNT]   (default build/release, 100)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
count=${2:-100}
bench=$build/bench/pv_rescale_bench
for f in "$bench" "$build/pictova"; do
  [ -x "$f" ] || { echo "missing $f: build it first (cmake --build $build --target $(basename "$f"))" >&2; exit 2; }
done
if ! command -v vipsthumbnail >/dev/null; then
  echo "installing libvips-tools for the comparison" >&2
  apt-get install -y -qq libvips-tools >/dev/null
fi
cores=$(nproc)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/vips" "$work/ours" "$work/cli"

echo "making $count 12 MP JPEGs..."
for s in 0 1 2 3 4 5 6 7; do "$bench" make-jpeg "$work/seed$s.jpg" 4000 3000 "$s"; done
for i in $(seq 0 $((count - 1))); do cp "$work/seed$((i % 8)).jpg" "$work/src/p$(printf %03d "$i").jpg"; done
sync

rate() {
  awk -v s="$2" -v e="$3" -v n="$count" -v name="$1" \
    'BEGIN { ms = (e - s) * 1000; printf "%-28s %4d pictures in %6.0f ms = %7.1f pictures/s\n", name, n, ms, n * 1000 / ms }'
}

echo
start=$(date +%s.%N)
find "$work/src" -name '*.jpg' -print0 |
  xargs -0 -P "$cores" -n $(((count + cores - 1) / cores)) \
    vipsthumbnail --size '640x480!' -o "$work/vips/%s.jpg[Q=90]"
end=$(date +%s.%N)
vips_line=$(rate "vipsthumbnail ($cores processes)" "$start" "$end")
echo "$vips_line"

ours_line=$("$bench" run "$work/src" "$work/ours" "$cores")
echo "$ours_line"

start=$(date +%s.%N)
"$build/pictova" rescale --size 640x480 --filter bilinear "$work/src" "$work/cli" >/dev/null
end=$(date +%s.%N)
rate "pictova rescale (one task)" "$start" "$end"

echo
awk -v a="$(echo "$ours_line" | awk '{print $(NF-7)}')" -v b="$(echo "$vips_line" | awk '{print $(NF-1)}')" \
  'BEGIN { printf "ratio: Pictova tasks / vipsthumbnail = %.2f x\n", a / b }'
"$bench" psnr "$work/src" "$work/ours" 8 "$work/vips"
