#!/usr/bin/env bash
# The two-figure scene sweep of several builds, run in turns (build A, build B, A, B, ...) so
# that the load of a shared machine falls on all of them alike; prints per setting the median
# over the runs of each build's microseconds a scene, nanoseconds a stamp and share of the
# stamp limit (each run's own limit), side by side.
#   bench/scene_sweep_compare.sh RUNS BUILD_DIR...
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: bench/scene_sweep_compare.sh RUNS BUILD_DIR..." >&2; exit 2; }
runs=$1
shift
for build in "$@"; do
  [ -x "$build/bench/bench_figures" ] || { echo "no $build/bench/bench_figures: build first" >&2; exit 1; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for ((run = 1; run <= runs; ++run)); do
  index=0
  for build in "$@"; do
    "$build/bench/bench_figures" --benchmark_filter='StampLimit|SceneSweep/2/' \
      --benchmark_format=json >"$out/$index.$run.json" 2>/dev/null
    index=$((index + 1))
  done
  echo "run $run of $runs done" >&2
done
python3 - "$out" "$runs" "$@" <<'PY'
import json, statistics, sys
out, runs, builds = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
rows = {}
limits = {i: [] for i in range(len(builds))}
for i in range(len(builds)):
    for run in range(1, runs + 1):
        for b in json.load(open(f"{out}/{i}.{run}.json"))["benchmarks"]:
            if b["name"].startswith("BM_StampLimit"):
                limits[i].append(b["ns/stamp"])
            elif b["name"].startswith("BM_SceneSweep"):
                rows.setdefault(b["label"], {}).setdefault(i, []).append(
                    (b["us/scene"], b["ns/stamp"], b["of limit"]))
med = statistics.median
print("stamp limit ns/stamp (median): " +
      "  ".join(f"{builds[i]} {med(limits[i]):.2f}" for i in range(len(builds))))
head = "setting".ljust(38) + "".join(
    f"| {'us/scene':>8} {'ns/stamp':>8} {'of limit':>8} " for _ in builds)
print(head)
for label, by in rows.items():
    line = label.replace("two figure(s), ", "").ljust(38)
    for i in range(len(builds)):
        v = by[i]
        line += f"| {med(x[0] for x in v):8.1f} {med(x[1] for x in v):8.2f} {med(x[2] for x in v):8.3f} "
    print(line)
print("columns left to right: " + ", ".join(builds))
PY
