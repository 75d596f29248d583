#!/usr/bin/env bash
# Thumbnail panel filling, side by side with vipsthumbnail. Generates COUNT
# 12 MP JPEGs (4000 x 3000) without embedded thumbnails and the same with a
# 160 x 120 Exif thumbnail each, then, inside the real main window under Xvfb
# (pv_thumbnail_bench), times from AddThumbs to the last button painted:
#   1. the plain photos (decoded in the decoder processes, one per core),
#   2. the same folder again, now served from the desktop's thumbnail cache,
#   3. the photos with embedded thumbnails (fresh cache),
# with the largest event-loop stall of each run (a 5 ms timer's lateness);
# and `vipsthumbnail --size 100x100` over the plain photos with as many
# processes as cores. Prints every figure; asserts nothing.
#
# Usage: bench/thumbnails.sh [BUILD_DIR] [COUNT]   (default build/release, 200)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
count=${2:-200}
bench=$build/bench/pv_thumbnail_bench
helper=$build/bench/pv_startup_bench
for f in "$bench" "$helper"; do
  [ -x "$f" ] || { echo "missing $f: build it first (cmake --build $build --target $(basename "$f"))" >&2; exit 2; }
done
if ! command -v vipsthumbnail >/dev/null; then
  echo "installing libvips-tools for the comparison" >&2
  apt-get install -y -qq libvips-tools >/dev/null
fi
command -v exiftool >/dev/null || { echo "exiftool missing (libimage-exiftool-perl)" >&2; exit 2; }
cores=$(nproc)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/plain" "$work/embedded" "$work/vips" "$work/home"

echo "making $count 12 MP JPEGs..."
"$helper" make-jpeg "$work/plain/p000.jpg" 4000 3000
"$helper" make-jpeg "$work/thumb.jpg" 160 120
cp "$work/plain/p000.jpg" "$work/embedded/e000.jpg"
exiftool -q -overwrite_original "-ThumbnailImage<=$work/thumb.jpg" "$work/embedded/e000.jpg"
for i in $(seq 1 $((count - 1))); do
  n=$(printf %03d "$i")
  cp "$work/plain/p000.jpg" "$work/plain/p$n.jpg"
  cp "$work/embedded/e000.jpg" "$work/embedded/e$n.jpg"
done
sync

echo
echo "vipsthumbnail --size 100x100, $cores processes:"
start=$(date +%s.%N)
find "$work/plain" -name '*.jpg' -print0 |
  xargs -0 -P "$cores" -n $(((count + cores - 1) / cores)) vipsthumbnail --size 100x100 -o "$work/vips/%s.jpg"
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v n="$count" \
  'BEGIN { ms = (e - s) * 1000; printf "%-28s %4d thumbnails in %6.0f ms = %7.1f pictures/s\n", "vipsthumbnail", n, ms, n * 1000 / ms }'

echo
echo "Pictova's thumbnail panel (decoders: $cores):"
# The harness gives each process a fresh temporary home (and with it a
# fresh thumbnail cache): the second visit runs in the same process as the
# first, the embedded run in a process of its own.
PV_THUMB_BENCH_RUNS="plain (first visit)=$work/plain,plain (through the cache)=$work/plain" \
  "$root/scripts/run-headless.sh" "$bench" --gtest_brief=1 | grep -E "thumbnails in"
PV_THUMB_BENCH_RUNS="embedded Exif thumbnails=$work/embedded" \
  "$root/scripts/run-headless.sh" "$bench" --gtest_brief=1 | grep -E "thumbnails in"
