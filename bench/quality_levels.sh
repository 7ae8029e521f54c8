#!/bin/bash
# What each quality level costs: nine CakeFinale in show mode (bench/scripts/nine_cakes.json),
# every frame drawn, at each pinned --quality-level, measured by the program's own --stats over
# the show's thick (from 12 s of running time on, while the cakes fire). All levels of one round
# run one after another, and the rounds repeat, so that a noisy machine weighs on every level
# alike; the figures are the medians over the rounds of each run's medians:
#   render_ms  wall time of drawing a frame
#   cpu_ms     CPU time of the whole frame over every thread of the process (the software
#              rasteriser's too): what the frame costs, little changed by other work on the
#              machine, which wall times also count
#   sim_ms     the world's step
#   particles  particles drawn, median and peak
# Run it on the machine's GL (Mesa's llvmpipe where there is no GPU); LP_NUM_THREADS from the
# environment sets llvmpipe's threads (e.g. 2 for a small phone or a CI runner).
#
# usage: bench/quality_levels.sh [--runs N] [--size WxH] [--seconds S] [--levels "5 4 3 2 1 0"] BUILD
#   BUILD: a build folder holding app/fireworks (it uses its own tree's data).
set -euo pipefail

runs=3
size=540x960
seconds=20
from=12
levels="5 4 3 2 1 0"
build=
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --size) size="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --levels) levels="$2"; shift 2 ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    *) build="$1"; shift ;;
  esac
done
if [ -z "$build" ] || [ ! -x "$build/app/fireworks" ]; then
  echo "usage: $0 [--runs N] [--size WxH] [--seconds S] [--levels \"5 4 3 2 1 0\"] BUILD" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
script="$here/scripts/nine_cakes.json"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; LP_NUM_THREADS=${LP_NUM_THREADS:-default}"
echo "nine CakeFinale in show mode at $size, frames from $from to $seconds s of running time, $runs rounds"
for ((r = 0; r < runs; ++r)); do
  for level in $levels; do
    out="$work/q$level.r$r.json"
    "$build/app/fireworks" --headless --size "$size" --script "$script" --seconds "$seconds" --quality-level "$level" \
      --stats "$out" --stats-from "$from" --data-dir "$work/user" > /dev/null 2> "$work/err.txt" || {
      echo "$0: level $level failed:" >&2
      cat "$work/err.txt" >&2
      exit 1
    }
  done
done

python3 - "$work" "$runs" $levels <<'EOF'
import json, statistics, sys
work, runs, levels = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
def med(values):
    return statistics.median(values)
print("%-5s %18s %18s %8s %18s" % ("level", "render_ms", "cpu_ms", "sim_ms", "particles"))
base = None
for level in levels:
    stats = [json.load(open("%s/q%s.r%d.json" % (work, level, r))) for r in range(runs)]
    render = [s["render_ms"]["median"] for s in stats]
    cpu = [s["cpu_ms"]["median"] for s in stats]
    sim = med([s["sim_ms"]["median"] for s in stats])
    parts = med([s["particles_median"] for s in stats])
    peak = med([s["particles_peak"] for s in stats])
    if base is None:
        base = (med(render), med(cpu))
    print("Q%-4s %7.1f (%4.0f%%) %s %7.1f (%4.0f%%) %8.2f %8d / %-8d  render runs: %s" % (
        level, med(render), 100 * med(render) / base[0], "", med(cpu), 100 * med(cpu) / base[1], sim, parts, peak,
        " ".join("%.1f" % v for v in render)))
EOF
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
