#!/usr/bin/env bash
# Runs the Irrlicht 1.8 peer (shared/peers/irrlicht_particles.cpp) and our particle benchmark on
# the standard workload side by side in one session, alternating, so the ratio holds on a noisy
# machine. The peer is built outside the repository (in a temporary folder); it needs
# libirrlicht-dev, which only this measurement uses (it asks scripts/setup for it).
#
#   bench/particles_vs_irrlicht.sh BUILD_DIR [ROUNDS]
#
# BUILD_DIR is a configured build of this project (RelWithDebInfo, the -O2 build) with
# particles_bench built. Prints one line per N and round, then the median ratio per N.
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [ROUNDS]}
rounds=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
peer_src=$(cd "$here/../.." && pwd)/shared/peers/irrlicht_particles.cpp
[ -f "$peer_src" ] || peer_src=$(cd "$here/.." && pwd)/../shared/peers/irrlicht_particles.cpp
ours="$build/bench/particles_bench"
[ -x "$ours" ] || { echo "no $ours: build the particles_bench target first" >&2; exit 1; }
"$here/../scripts/setup" libirrlicht-dev
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -O2 "$peer_src" -I/usr/include/irrlicht -lIrrlicht -o "$tmp/irrlicht_particles"

declare -A ratios
for round in $(seq "$rounds"); do
  for n in 20000 100000 400000; do
    irr=$("$tmp/irrlicht_particles" "$n" | sed -n 's/.*Mparticles\/s=\([0-9.]*\).*/\1/p')
    our=$("$ours" --benchmark_filter="BM_ParticlesWorld/$n\$" --benchmark_min_time=0.5 --benchmark_format=json 2>/dev/null |
      python3 -c 'import json,sys; print("%.1f" % (json.load(sys.stdin)["benchmarks"][0]["items_per_second"] / 1e6))')
    ratio=$(python3 -c "print('%.2f' % ($our / $irr))")
    ratios[$n]="${ratios[$n]:-} $ratio"
    echo "round $round  N=$n  irrlicht ${irr} M/s  ours ${our} M/s  ratio ${ratio}x"
  done
done
for n in 20000 100000 400000; do
  python3 -c "import statistics,sys; r=[float(x) for x in sys.argv[2:]]; print('N=%s median ratio %.2fx' % (sys.argv[1], statistics.median(r)))" "$n" ${ratios[$n]}
done
