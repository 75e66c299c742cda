#!/usr/bin/env bash
# CPU seconds vornatubes uses per second of running, under Xvfb, drawing into the root window
# at the default speed (and at the other speeds given on the command line).
#   bench/tubes_cpu.sh [BUILD_DIR] [SECONDS] [SPEED]...
# TUBES_SCREEN=WIDTHxHEIGHT sets the virtual screen (default 1280x1024).
# Prints one line a speed: the speed, the seconds measured, user + system CPU seconds, CPU
# seconds per second, and how long after SIGTERM the process was gone. The first second
# (boot, logo) is left out of the measurement.
set -euo pipefail
build=${1:-build}
seconds=${2:-20}
shift $(( $# > 2 ? 2 : $# ))
speeds=("$@")
[ ${#speeds[@]} -eq 0 ] && speeds=(6)
tubes=$build/host/vornatubes
[ -x "$tubes" ] || { echo "no $tubes: build first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }

exec 3< <(Xvfb -displayfd 1 -screen 0 "${TUBES_SCREEN:-1280x1024}x24" -nolisten tcp 2>/dev/null)
xvfb=$!
read -r -u 3 number
trap 'kill $xvfb 2>/dev/null || true' EXIT
ticks=$(getconf CLK_TCK)

cpu_ticks() {  # user + system time of process $1, in clock ticks
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

for speed in "${speeds[@]}"; do
  DISPLAY=:$number "$tubes" -root -speed "$speed" &
  pid=$!
  sleep 1
  before=$(cpu_ticks $pid)
  start=$(date +%s.%N)
  sleep "$seconds"
  after=$(cpu_ticks $pid)
  end=$(date +%s.%N)
  signalled=$(date +%s.%N)
  kill -TERM $pid
  while kill -0 $pid 2>/dev/null && [ -e "/proc/$pid/stat" ] &&
        [ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" != Z ]; do sleep 0.001; done
  gone=$(date +%s.%N)
  status=0
  wait $pid || status=$?
  awk -v s="$speed" -v a="$after" -v b="$before" -v t="$ticks" -v t0="$start" -v t1="$end" \
      -v k0="$signalled" -v k1="$gone" -v st="$status" \
    'BEGIN { d = t1 - t0; c = (a - b) / t;
             printf "speed %s: %.1f s, %.2f CPU s, %.4f CPU s per s; ended %.1f ms after SIGTERM, status %d\n",
                    s, d, c, c / d, (k1 - k0) * 1000, st }'
done
