#!/bin/bash
# Start-up time and peak memory of the real program, optionally beside another build of it
# (an older commit built in its own tree), run for run in turn so that a noisy machine weighs on
# both alike.
#
#   start to first frame: `fireworks --headless --item CakeFinale` run for one frame with a fresh
#     user folder, N times. The app's own cache of clips and textures is a folder of this run's
#     (FW_CACHE_DIR), filled by one run before those counted and reported apart as the empty-
#     cache start. Mesa's cache of compiled shaders in the user's cache folder is left as it is:
#     a cold shader cache (the first run after a driver update) adds about a second to the
#     first frame on llvmpipe. Reported: the median and range of the whole
#     run's wall time (start to exit, one frame drawn) and, from builds that have it, of the
#     --stats field first_frame_ms (from the process's start to the end of its first frame).
#   resident memory peak: nine CakeFinale in show mode (bench/scripts/nine_cakes.json) at
#     720x1280 headless, every frame drawn, for long enough to pass their peak; the peak resident
#     set from /usr/bin/time.
#
# usage: bench/startup_and_memory.sh [--runs N] [--memory-seconds S] [--no-memory] BUILD [OTHER_BUILD]
#   BUILD, OTHER_BUILD: build folders holding app/fireworks (each uses its own tree's data).
set -euo pipefail

runs=9
memorySeconds=40
memory=1
builds=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --memory-seconds) memorySeconds="$2"; shift 2 ;;
    --no-memory) memory=0; shift ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    *) builds+=("$1"); shift ;;
  esac
done
if [ ${#builds[@]} -lt 1 ] || [ ${#builds[@]} -gt 2 ]; then
  echo "usage: $0 [--runs N] [--memory-seconds S] [--no-memory] BUILD [OTHER_BUILD]" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
script="$here/scripts/nine_cakes.json"
for b in "${builds[@]}"; do
  if [ ! -x "$b/app/fireworks" ]; then
    echo "$0: no $b/app/fireworks" >&2
    exit 2
  fi
done
if [ ! -x /usr/bin/time ]; then
  echo "$0: needs /usr/bin/time (Debian package time)" >&2
  exit 2
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Builds with --stats draw every frame only with it; older ones draw every frame anyway.
hasStats() { "$1/app/fireworks" --help | grep -q -- '--stats'; }

# One one-frame --item run of build $1 (index $2), with the app's cache in $work/cache$2:
# appends "wall_ms first_frame_ms" to its file ($3, start$2.txt by default).
startOnce() {
  local b="$1" i="$2" stats="$work/stats$2.json" into="${3:-$work/start$2.txt}"
  rm -rf "$work/user"
  local args=(--headless --item CakeFinale --seconds 0.0166 --data-dir "$work/user")
  hasStats "$b" && args+=(--stats "$stats")
  rm -f "$stats"
  local t0 t1
  t0=$(date +%s%N)
  FW_CACHE_DIR="$work/cache$i" "$b/app/fireworks" "${args[@]}" > /dev/null 2> "$work/err$i.txt" || {
    echo "$0: $b failed:" >&2
    cat "$work/err$i.txt" >&2
    exit 1
  }
  t1=$(date +%s%N)
  local first=-
  [ -f "$stats" ] && first=$(python3 -c 'import json,sys; v=json.load(open(sys.argv[1])).get("first_frame_ms"); print("-" if v is None else "%.1f" % v)' "$stats")
  echo "$(( (t1 - t0) / 1000000 )) $first" >> "$into"
}

summary() {  # column $2 of file $1: median [min..max]
  python3 - "$1" "$2" <<'EOF'
import statistics, sys
vals = [float(l.split()[int(sys.argv[2])]) for l in open(sys.argv[1]) if l.split()[int(sys.argv[2])] != "-"]
print("n/a" if not vals else "median %.0f ms [%.0f..%.0f]" % (statistics.median(vals), min(vals), max(vals)))
EOF
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for i in "${!builds[@]}"; do startOnce "${builds[$i]}" "$i" "$work/empty$i.txt"; done
for ((r = 0; r < runs; ++r)); do
  for i in "${!builds[@]}"; do startOnce "${builds[$i]}" "$i"; done
done
for i in "${!builds[@]}"; do
  b="${builds[$i]}"
  echo "start to first frame, --item CakeFinale, $runs runs: $b"
  echo "  whole one-frame run:   $(summary "$work/start$i.txt" 0)"
  echo "  first_frame_ms:        $(summary "$work/start$i.txt" 1)"
  echo "  first run, empty cache: $(summary "$work/empty$i.txt" 0), first_frame_ms $(summary "$work/empty$i.txt" 1)"
done

# The memory runs go side by side: a peak does not depend on how fast the machine is.
memoryRun() {
  local b="$1" i="$2"
  local args=(--headless --size 720x1280 --script "$script" --seconds "$memorySeconds" --data-dir "$work/user$i")
  hasStats "$b" && args+=(--stats "$work/memory$i.json")
  FW_CACHE_DIR="$work/cache$i" /usr/bin/time -f "%M" -o "$work/rss$i.txt" "$b/app/fireworks" "${args[@]}" \
    > /dev/null 2> "$work/merr$i.txt" || {
    echo "$0: $b failed:" >&2
    cat "$work/merr$i.txt" >&2
    return 1
  }
}
if [ "$memory" = 1 ]; then
  pids=()
  for i in "${!builds[@]}"; do
    memoryRun "${builds[$i]}" "$i" &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p"; done
  for i in "${!builds[@]}"; do
    echo "resident peak, nine CakeFinale in show mode, ${memorySeconds} s at 720x1280: ${builds[$i]}"
    echo "  $(awk '{printf "%.1f MB\n", $1 / 1024}' "$work/rss$i.txt")"
  done
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
