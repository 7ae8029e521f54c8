#!/bin/bash
# What keeping a clip costs the frame loop: nine CakeFinale in show mode (bench/scripts/nine_cakes.json)
# with and without --clip-capture, runs alternated, measured by the program's own --stats over
# the show's thick (from 12 s of running time on). Headless on the fixed frame time, and, with
# --window, in a real window under Xvfb on measured frame times (there the sound is then mixed
# by the app and queued to the audio device, for the clips to hear it). Figures are the medians
# over the rounds of each run's medians:
#   frame_ms     the main thread's wall time of the whole frame
#   main_cpu_ms  the main thread's CPU time over it: the frame loop's own work
#   cpu_ms       the CPU time of every thread (the clip keeper's worker and the rasteriser's too)
#   frames       frames drawn over the measured seconds (a window: the frame rate)
# usage: bench/clip_frame_time.sh [--runs N] [--size WxH] [--window] BUILD
set -euo pipefail

runs=3
size=540x960
window=
build=
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --size) size="$2"; shift 2 ;;
    --window) window=1; shift ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) build="$1"; shift ;;
  esac
done
if [ -z "$build" ] || [ ! -x "$build/app/fireworks" ]; then
  echo "usage: $0 [--runs N] [--size WxH] [--window] BUILD (a build folder holding app/fireworks)" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
script="$here/scripts/nine_cakes.json"
work="$(mktemp -d)"
xvfb=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
mode=(--headless)
if [ -n "$window" ]; then
  display=:${XVFB_DISPLAY:-98}
  Xvfb "$display" -screen 0 1280x1400x24 > "$work/xvfb.log" 2>&1 &
  xvfb=$!
  sleep 2
  export DISPLAY=$display
  # With no sound device (a server) SDL's dummy one takes the queued sound, so that the app
  # still mixes it for the clips as it would for speakers.
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  mode=()
fi

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $([ -n "$window" ] && echo "a window under Xvfb" || echo headless)"
echo "nine CakeFinale in show mode at $size, frames from 12 to 20 s of running time, $runs rounds"
for ((r = 0; r < runs; ++r)); do
  for clip in off on; do
    extra=()
    [ "$clip" = on ] && extra=(--clip-capture --clip-dir "$work/clips")
    "$build/app/fireworks" "${mode[@]}" --size "$size" --script "$script" --seconds 20 \
      --stats "$work/$clip.r$r.json" --stats-from 12 --data-dir "$work/user" "${extra[@]}" \
      > /dev/null 2> "$work/err.txt" || {
      echo "$0: the run with clip capture $clip failed:" >&2
      cat "$work/err.txt" >&2
      exit 1
    }
  done
done

python3 - "$work" "$runs" <<'EOF'
import json, statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])
med = statistics.median
print("clip capture  frame_ms  (p95)    main_cpu_ms  cpu_ms   frames  frame_ms of each round")
for clip in ("off", "on"):
    s = [json.load(open("%s/%s.r%d.json" % (work, clip, r))) for r in range(runs)]
    print("%-12s  %7.1f  (%5.1f)  %9.1f  %7.1f  %7d  %s" % (
        clip, med(x["frame_ms"]["median"] for x in s), med(x["frame_ms"]["p95"] for x in s),
        med(x["main_cpu_ms"]["median"] for x in s), med(x["cpu_ms"]["median"] for x in s),
        med(x["frames"] for x in s), " ".join("%.1f" % x["frame_ms"]["median"] for x in s)))
EOF
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
