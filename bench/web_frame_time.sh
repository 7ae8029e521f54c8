#!/bin/bash
# The web page's frame time at a show's peak and its download size.
#
#   frame time: bench/web_frame_time.mjs in headless Chromium (SwiftShader's WebGL 2 on the CPU,
#     so it measures this machine, not a phone's GPU) at 360x780 CSS px x 1.5, nine items placed
#     by touch in show mode; the median, 95th percentile and longest frame over the whole show
#     and over its slowest 2 s, from the browser's frame callbacks.
#   download size: every file of the page, raw and gzip -9 (what a server that compresses sends).
#
# usage: bench/web_frame_time.sh [--no-build] [--seconds S]   (the page: $WEB_DIR/site, default build-web)
set -euo pipefail
cd "$(dirname "$0")/.."
build=1
seconds=30
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=0; shift ;;
    --seconds) seconds="$2"; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "usage: $0 [--no-build] [--seconds S]" >&2; exit 2 ;;
  esac
done
site="${WEB_DIR:-build-web}/site"
scripts/setup --web
if [ "$build" = 1 ]; then scripts/web > /dev/null; fi
modules=tests/web/node_modules
if [ ! -f "$modules/.package-lock.json" ] || [ tests/web/package-lock.json -nt "$modules/.package-lock.json" ]; then
  (cd tests/web && npm ci --no-audit --no-fund)
fi

echo "download size ($site):"
total=0
totalGz=0
for f in "$site"/*; do
  raw=$(stat -c %s "$f")
  gz=$(gzip -9 -c "$f" | wc -c)
  total=$((total + raw))
  totalGz=$((totalGz + gz))
  printf '  %-16s %10d bytes raw %10d bytes gzip -9\n' "$(basename "$f")" "$raw" "$gz"
done
printf '  %-16s %10d bytes raw %10d bytes gzip -9\n' total "$total" "$totalGz"
node bench/web_frame_time.mjs "$site" "$seconds"
