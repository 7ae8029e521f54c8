#!/bin/bash
# What each quality level costs: nine CakeFinale in show mode (bench/scripts/nine_cakes.json),
# every frame drawn, at each pinned --quality-level, measured by the program's own --stats over
# the show's thick (from 12 s of running time on, while the cakes fire), optionally beside another
# build (an older commit). All levels of one round (and both builds) run one after another, and
# the rounds repeat, so that a noisy machine weighs on every run alike; the figures are the
# medians over the rounds of each run's medians:
#   render_ms  wall time of drawing a frame
#   cpu_ms     CPU time of the whole frame over every thread of the process (the software
#              rasteriser's too): what the frame costs, little changed by other work on the
#              machine, which wall times also count
#   sim_ms     the world's step
#   particles  particles drawn, median and peak
# With --adaptive FPS, one more run of the first build lets adaptive quality hold the same show to
# FPS on real frame times (--measured-time), from the menu until well after the last cake, and
# prints each second's level and mean frame time from the trace's quality records: the load
# taken down to the target and the quality given back once it has gone.
# Run it on the machine's GL (Mesa's llvmpipe where there is no GPU); LP_NUM_THREADS from the
# environment sets llvmpipe's threads (e.g. 2 for a small phone or a CI runner).
#
# usage: bench/quality_levels.sh [--runs N] [--size WxH] [--seconds S] [--levels "5 4 3 2 1 0"]
#                                [--adaptive FPS] BUILD [OTHER]
#   BUILD, OTHER: build folders holding app/fireworks (each uses its own tree's data).
set -euo pipefail

runs=3
size=540x960
seconds=20
from=12
levels="5 4 3 2 1 0"
adaptive=
builds=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --size) size="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --levels) levels="$2"; shift 2 ;;
    --adaptive) adaptive="$2"; shift 2 ;;
    -h|--help) sed -n '2,24p' "$0"; exit 0 ;;
    *) builds+=("$1"); shift ;;
  esac
done
usage="usage: $0 [--runs N] [--size WxH] [--seconds S] [--levels \"5 4 3 2 1 0\"] [--adaptive FPS] BUILD [OTHER]"
if [ ${#builds[@]} -lt 1 ] || [ ${#builds[@]} -gt 2 ]; then
  echo "$usage" >&2
  exit 2
fi
for b in "${builds[@]}"; do
  if [ ! -x "$b/app/fireworks" ]; then
    echo "$0: no $b/app/fireworks" >&2
    exit 2
  fi
done
here="$(cd "$(dirname "$0")" && pwd)"
script="$here/scripts/nine_cakes.json"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; LP_NUM_THREADS=${LP_NUM_THREADS:-default}"
echo "nine CakeFinale in show mode at $size, frames from $from to $seconds s of running time, $runs rounds"
for ((r = 0; r < runs; ++r)); do
  for level in $levels; do
    for i in "${!builds[@]}"; do
      "${builds[$i]}/app/fireworks" --headless --size "$size" --script "$script" --seconds "$seconds" \
        --quality-level "$level" --stats "$work/b$i.q$level.r$r.json" --stats-from "$from" \
        --data-dir "$work/user" > /dev/null 2> "$work/err.txt" || {
        echo "$0: ${builds[$i]} at level $level failed:" >&2
        cat "$work/err.txt" >&2
        exit 1
      }
    done
  done
done

cat > "$work/summary.py" <<'EOF'
import json, statistics, sys
work, build, runs, levels = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
med = statistics.median
print("level  render_ms (of top)  cpu_ms (of top)  sim_ms  particles median / peak  render_ms of each round")
top = None
for level in levels:
    stats = [json.load(open("%s/b%s.q%s.r%d.json" % (work, build, level, r))) for r in range(runs)]
    render = [s["render_ms"]["median"] for s in stats]
    cpu = med([s["cpu_ms"]["median"] for s in stats])
    sim = med([s["sim_ms"]["median"] for s in stats])
    if top is None:
        top = (med(render), cpu)
    print("Q%s     %7.1f (%3.0f%%)     %7.1f (%3.0f%%)  %6.2f  %8d / %-8d       %s" % (
        level, med(render), 100 * med(render) / top[0], cpu, 100 * cpu / top[1], sim,
        med([s["particles_median"] for s in stats]), med([s["particles_peak"] for s in stats]),
        " ".join("%.1f" % v for v in render)))
EOF
for i in "${!builds[@]}"; do
  echo "${builds[$i]}:"
  python3 "$work/summary.py" "$work" "$i" "$runs" $levels
done

if [ -n "$adaptive" ]; then
  echo "adaptive quality held to $adaptive FPS on measured frame times, ${builds[0]}:"
  "${builds[0]}/app/fireworks" --headless --size "$size" --script "$script" --seconds 40 --measured-time \
    --adaptive-quality "$adaptive" --trace "$work/adaptive.jsonl" --data-dir "$work/user" > /dev/null 2> "$work/err.txt" || {
    echo "$0: the adaptive run failed:" >&2
    cat "$work/err.txt" >&2
    exit 1
  }
  python3 - "$work/adaptive.jsonl" <<'EOF'
import json, sys
seconds = {}
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e["event"] == "quality":
        seconds.setdefault(int(e["t"]), []).append(e)
print("second  levels  mean frame ms (target %.1f)" % next(iter(seconds.values()))[0]["targetMs"])
for s, records in sorted(seconds.items()):
    levels = sorted({r["level"] for r in records}, reverse=True)
    print("%6d  %-6s  %s" % (s, "/".join("Q%d" % l for l in levels), " ".join("%.0f" % r["meanMs"] for r in records)))
EOF
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
