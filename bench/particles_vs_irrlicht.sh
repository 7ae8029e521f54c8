#!/usr/bin/env bash
# Runs the Irrlicht 1.8 peer (bench/peers/irrlicht_particles.cpp) and our particle benchmark on
# the standard workload side by side in one session, alternating, so the ratio holds on a noisy
# machine. The peer is built outside the repository (in a temporary folder) with the same
# optimisation flags as the given build; it needs libirrlicht-dev, which only this measurement
# uses (it asks scripts/setup for it).
#
#   bench/particles_vs_irrlicht.sh BUILD_DIR [ROUNDS]
#
# BUILD_DIR is a configured build of this project with particles_bench built. Prints one line
# per N and round, then the median ratio per N (above 1: ours is faster).
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [ROUNDS]}
rounds=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
peer_src="$here/peers/irrlicht_particles.cpp"
ours="$build/bench/particles_bench"
[ -x "$ours" ] || { echo "no $ours: build the particles_bench target first" >&2; exit 1; }
cache="$build/CMakeCache.txt"
[ -f "$cache" ] || { echo "no $cache: BUILD_DIR must be a configured build" >&2; exit 1; }
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache")
flags=$(sed -n "s/^CMAKE_CXX_FLAGS:[A-Z]*=//p" "$cache")
if [ -n "$build_type" ]; then
  flags="$flags $(sed -n "s/^CMAKE_CXX_FLAGS_${build_type^^}:[A-Z]*=//p" "$cache")"
fi
"$here/../scripts/setup" libirrlicht-dev
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# shellcheck disable=SC2086  # the flags are words
g++ $flags "$peer_src" -I/usr/include/irrlicht -lIrrlicht -o "$tmp/irrlicht_particles"
echo "both sides built with: ${flags:-(no flags)}"

sizes=(20000 100000 400000 1000000)
declare -A ratios
for round in $(seq "$rounds"); do
  for n in "${sizes[@]}"; do
    irr=$("$tmp/irrlicht_particles" "$n" | sed -n 's/.*Mparticles\/s=\([0-9.]*\).*/\1/p')
    our=$("$ours" --benchmark_filter="BM_ParticlesWorld/$n\$" --benchmark_min_time=0.5 --benchmark_format=json 2>/dev/null |
      python3 -c '
import json, sys
b = json.load(sys.stdin)["benchmarks"][0]
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
# Wall time per frame, as the peer measures it (not CPU time: a busy machine would favour us).
print("%.1f" % (b["live"] / (b["real_time"] * scale) / 1e6))')
    ratio=$(python3 -c "print('%.2f' % ($our / $irr))")
    ratios[$n]="${ratios[$n]:-} $ratio"
    echo "round $round  N=$n  irrlicht ${irr} M/s  ours ${our} M/s  ratio ${ratio}x"
  done
done
for n in "${sizes[@]}"; do
  python3 -c "import statistics,sys; r=[float(x) for x in sys.argv[2:]]; print('N=%s median ratio %.2fx' % (sys.argv[1], statistics.median(r)))" "$n" ${ratios[$n]}
done
