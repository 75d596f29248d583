#!/usr/bin/env bash
# Builds the benchmarks in release mode into their own build folder and runs
# them; each prints its figures and how it measured them. Nothing is asserted.
# Usage: bench/run.sh          (build folder: build/bench, or $PV_BENCH_BUILD_DIR)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${PV_BENCH_BUILD_DIR:-$root/build/bench}"
"$root/scripts/install-deps.sh" build
# The benchmarks that measure inside the real main window borrow the GUI
# test harness, so the tests are configured, but only the benchmarks built.
PV_BUILD_DIR="$build" PV_BUILD_TARGET=pv_benchmarks "$root/scripts/build.sh" release

echo "== Image engine: LoadFiBitmap and LoadThumbnailImage against the libjpeg-turbo floor and against decoding in process"
"$build/bench/pv_image_engine_bench" 15

echo "== Bitmap cache: hit cost, a prefetched walk, memory of browsing 24 MP pictures"
"$build/bench/pv_cache_bench"

echo "== Start-up: process start to the first and to the full-quality painted picture"
"$root/bench/startup.sh" "$build" 5

echo "== Folder tree: Down key to the painted full-quality picture in a folder of 24 MP pictures"
"$root/bench/treestep.sh" "$build" 29 1

echo "== Picture view: Page Down to the painted full-quality picture in a folder of 24 MP pictures"
"$root/bench/pagedown.sh" "$build" 29 1

echo "== Slide show: the show's request to the painted full-quality picture, 24 MP pictures at a 1 s interval"
"$root/bench/slideshow.sh" "$build" 30

echo "== Thumbnail panel: filling from a folder of 12 MP pictures against vipsthumbnail, from the cache and from embedded thumbnails"
"$root/bench/thumbnails.sh" "$build" 200

echo "== Archives: listing and member reads side by side (wx streams, libarchive, ours), and opening and stepping through a zip and a 7z of 500 small JPEGs"
"$root/bench/archive.sh" "$build" 500

echo "== Batch rescale: 12 MP JPEGs to 640 x 480 JPEG against vipsthumbnail, and the copies' PSNR"
"$root/bench/rescale.sh" "$build" 100
