#!/usr/bin/env bash
# CPU seconds vornapc uses per second of the tubes (A:\VORNA 06 and 09 on the real clock),
# headless and in tmux panes of 80x24, 160x50 and 240x70, for each build given, taking turns
# so that the builds meet the same machine load.
#   bench/terminal_cpu.sh SECONDS BUILD_DIR...
# Prints one line a run: the build, what ran, vornapc's user + system CPU seconds per second
# (24-bit colour in tmux).
# The first two seconds (boot, logo) are left out of the measurement.
set -euo pipefail
seconds=${1:?seconds}
shift
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build)
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 1; }
ticks=$(getconf CLK_TCK)
socket=vpc-terminal-cpu-$$
scratch=$(mktemp -d)
trap 'tmux -L $socket kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT

cpu_ticks() {  # user + system time of process $1, in clock ticks
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

measure() {  # build, label, pid: prints the CPU seconds per second over $seconds
  local before after
  sleep 2
  before=$(cpu_ticks "$3")
  sleep "$seconds"
  after=$(cpu_ticks "$3")
  awk -v b="$1" -v l="$2" -v x="$before" -v y="$after" -v t="$ticks" -v s="$seconds" \
    'BEGIN { printf "%-28s %-18s %.4f CPU s per s\n", b, l, (y - x) / t / s }'
}

for speed in 6 9; do
  for size in headless 80x24 160x50 240x70; do
    for build in "${builds[@]}"; do
      vornapc=$build/host/vornapc
      [ -x "$vornapc" ] || { echo "no $vornapc: build first" >&2; exit 1; }
      mkdir -p "$scratch/c"
      command=("$vornapc" --drive "C=$scratch/c" --run "A:\\VORNA 0$speed")
      if [ "$size" = headless ]; then
        "${command[@]}" --frontend headless --clock real >/dev/null &
        pid=$!
        measure "$build" "headless speed $speed" $pid
        kill $pid
        wait $pid 2>/dev/null || true
        continue
      fi
      tmux -L $socket -f /dev/null new-session -d -x "${size%x*}" -y "${size#*x}" \
        "TERM=tmux-256color COLORTERM=truecolor exec $(printf '%q ' "${command[@]}") --frontend terminal"
      sleep 0.5
      pid=$(tmux -L $socket display-message -p '#{pane_pid}')
      measure "$build" "tmux $size speed $speed" "$pid"
      tmux -L $socket kill-server
      sleep 0.5
    done
  done
done
