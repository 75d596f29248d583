#!/usr/bin/env bash
# Archives: listing and member reads with the toolkit's streams, libarchive
# and the program's readers side by side (pv_archive_bench), then, in the
# real main window under Xvfb (pv_archive_gui_bench), a zip and a 7z of
# COUNT small JPEGs and the same pictures as files: from selecting the
# archive to the tree listed and the first member painted, and from a step
# to the next picture painted once prefetching has caught up. Targets: listing under 300 ms, steps a median
# under 15 ms. Prints every figure; asserts nothing.
#
# Usage: bench/archive.sh [BUILD_DIR] [COUNT]   (default build/release, 500)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
count=${2:-500}
bench=$build/bench/pv_archive_bench
gui=$build/bench/pv_archive_gui_bench
for f in "$bench" "$gui"; do
  [ -x "$f" ] || { echo "missing $f: build it first (cmake --build $build --target $(basename "$f"))" >&2; exit 2; }
done

echo "-- readers side by side"
"$bench" "$count"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache NO_AT_BRIDGE=1
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$work/pics"
"$bench" make "$work/pics" "$count"
mkdir -p "$work/files"
(cd "$work/files" && bsdtar -xf "$work/pics/photos.zip")
echo "-- in the main window: $count JPEGs of 320 x 240 as files, in a zip and in a 7z"
PV_ARCHIVE_BENCH_RUNS="files=$work/files/holiday,zip=$work/pics/photos.zip,7z=$work/pics/photos.7z" \
  "$root/scripts/run-headless.sh" "$gui" --gtest_brief=1 2>/dev/null | grep -v '^\[\|^$' || true
