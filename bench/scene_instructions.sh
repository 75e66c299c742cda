#!/usr/bin/env bash
# Instructions (callgrind's count, the same every run) a two-figure scene takes per stamp,
# beside the plain stamp loop's, for every size x tubes x clear setting and every build given.
#   bench/scene_instructions.sh [BUILD_DIR]...
# Prints one line a setting and build: the stamps a scene, instructions a scene and a stamp,
# and "of limit": the stamp loop's instructions a stamp over the scene's. Valgrind has no
# AVX-512, so the stamps are the SSE2 variant's. Takes a few seconds a line.
set -euo pipefail
[ $# -eq 0 ] && set -- build
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
for build in "$@"; do
  [ -x "$build/bench/bench_figures" ] || { echo "no $build/bench/bench_figures: build first" >&2; exit 1; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# callgrind BUILD FUNCTION FILTER: the benchmark's output; the count lands in $out/cg.
callgrind() {
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect="$2" \
    "$1/bench/bench_figures" --benchmark_filter="$3" --benchmark_min_time=0.000001 \
    2>/dev/null
}
collected() {
  awk '/^summary:/ { print $2 }' "$out/cg"
}

printf '%-9s %-6s %-8s %-24s %8s %12s %9s %9s\n' size tubes screen build stamps Ir/scene Ir/stamp "of limit"
declare -A limit
for build in "$@"; do
  callgrind "$build" '*stampLimitLoop*' 'StampLimit' >/dev/null
  # bench_figures runs the loop 5 times 400,000 stamps
  limit[$build]=$(awk -v ir="$(collected)" 'BEGIN { printf "%.2f", ir / 2000000 }')
  printf '%-9s %-6s %-8s %-24s %8s %12s %9s\n' limit - - "$build" - - "${limit[$build]}"
done
sizes=(small middle large)
tubes=(thin thick)
screens=(kept cleared)
for s in 0 1 2; do
  for t in 0 1; do
    for c in 0 1; do
      for build in "$@"; do
        line=$(callgrind "$build" '*sweepScenes*' "SceneSweep/2/$s/$t/$c\$" | grep "^BM_SceneSweep")
        iterations=$(awk '{ print $6 }' <<<"$line")
        stamps=$(grep -o 'stamps/scene=[0-9.k]*' <<<"$line" | sed 's/.*=//; s/k$/e3/')
        awk -v ir="$(collected)" -v it="$iterations" -v st="$stamps" -v lim="${limit[$build]}" \
          -v size="${sizes[$s]}" -v tube="${tubes[$t]}" -v screen="${screens[$c]}" -v b="$build" '
          BEGIN {
            scene = ir / (it * 8); per = scene / st
            printf "%-9s %-6s %-8s %-24s %8.0f %12.0f %9.1f %9.3f\n", size, tube, screen, b, st, scene, per, lim / per
          }'
      done
    done
  done
done
