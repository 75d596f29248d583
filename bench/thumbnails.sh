#!/usr/bin/env bash
# Thumbnail panel filling, side by side with vipsthumbnail. Generates COUNT
# 12 MP JPEGs (4000 x 3000) without embedded thumbnails and the same with a
# 160 x 120 Exif thumbnail each, then, inside the real main window under Xvfb
# (pv_thumbnail_bench), times from AddThumbs to the last button painted:
#   1. the plain photos (decoded in the decoder processes, one per core),
#   2. the same folder again, now served from the desktop's thumbnail cache,
#   3. the photos with embedded thumbnails, after those two in the same
#      process, and once more as the first folder of a process of its own,
# with the largest event-loop stall of each run (a 5 ms timer's lateness);
# and `vipsthumbnail --size 100x100` over the plain photos with as many
# processes as cores. ROUNDS rounds of all of it, interleaved, so that a
# change in the machine's speed touches every contender alike; prints every
# figure, then the medians and the ratios the targets are stated in.
# Asserts nothing.
#
# Usage: bench/thumbnails.sh [BUILD_DIR] [COUNT] [ROUNDS]
#        (default build/release, 200, 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
count=${2:-200}
rounds=${3:-3}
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

results=$work/results
: >"$results"
for round in $(seq 1 "$rounds"); do
  echo
  echo "round $round: vipsthumbnail --size 100x100 ($cores processes), then Pictova's thumbnail panel (decoders: $cores)"
  rm -f "$work/vips/"*
  start=$(date +%s.%N)
  find "$work/plain" -name '*.jpg' -print0 |
    xargs -0 -P "$cores" -n $(((count + cores - 1) / cores)) vipsthumbnail --size 100x100 -o "$work/vips/%s.jpg"
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" -v n="$count" \
    'BEGIN { ms = (e - s) * 1000; printf "%-28s %4d thumbnails in %6.0f ms = %7.1f pictures/s\n", "vipsthumbnail", n, ms, n * 1000 / ms }' |
    tee -a "$results"
  # The harness gives each process a fresh temporary home (and with it a
  # fresh thumbnail cache). The second visit runs in the same process as the
  # first, and so does a run over the photos with embedded thumbnails, which
  # are other files (no cache entries): a program that has shown folders
  # before. The same photos once more in a process of their own: the first
  # folder after start, where the toolkit and the heap are still cold.
  PV_THUMB_BENCH_RUNS="plain (first visit)=$work/plain,plain (through the cache)=$work/plain,embedded Exif thumbnails=$work/embedded" \
    "$root/scripts/run-headless.sh" "$bench" --gtest_brief=1 --gtest_filter='*Fill' |
    grep -E "thumbnails in" | tee -a "$results"
  PV_THUMB_BENCH_RUNS="embedded (first after start)=$work/embedded" \
    "$root/scripts/run-headless.sh" "$bench" --gtest_brief=1 --gtest_filter='*Fill' |
    grep -E "thumbnails in" | tee -a "$results"
done

echo
echo "medians of $rounds rounds:"
awk '
  { line = $0; sub(/ +[0-9]+ thumbnails in.*/, "", line)
    for (i = 1; i <= NF; ++i) if ($i == "=") rate = $(i + 1)
    stall = ""; if (match($0, /stall [0-9]+ ms/)) stall = substr($0, RSTART + 6, RLENGTH - 9)
    n[line]++; rates[line, n[line]] = rate; stalls[line, n[line]] = stall; if (!(line in seen)) { seen[line] = 1; order[++names] = line } }
  function median(arr, key, count,   i, j, t, v) {
    for (i = 1; i <= count; ++i) v[i] = arr[key, i] + 0
    for (i = 1; i <= count; ++i) for (j = i + 1; j <= count; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2 }
  END {
    for (k = 1; k <= names; ++k) {
      name = order[k]; m[name] = median(rates, name, n[name])
      worst = 0; for (i = 1; i <= n[name]; ++i) if (stalls[name, i] + 0 > worst) worst = stalls[name, i] + 0
      if (name == "vipsthumbnail") printf "%-28s %8.1f pictures/s\n", name, m[name]
      else printf "%-28s %8.1f pictures/s; largest event-loop stall %d ms\n", name, m[name], worst }
    v = m["vipsthumbnail"]; f = m["plain (first visit)"]
    printf "first visit / vips: %.2f x (target 2); embedded / first visit: %.1f x (first folder after start: %.1f x; target 20); through the cache: %.0f/s (target 500)\n",
      f / v, m["embedded Exif thumbnails"] / f, m["embedded (first after start)"] / f, m["plain (through the cache)"] }' "$results"
