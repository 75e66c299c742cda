#!/usr/bin/env bash
# CPU seconds a paused machine takes under the real clock: vornapc boots, a script presses
# Pause at the prompt, and the process is measured for SECONDS seconds, in each front-end
# given (default: headless window terminal; the window under Xvfb, the terminal in tmux).
#   bench/paused_cpu.sh [BUILD_DIR] [SECONDS] [FRONTEND]...
# Prints one line a front-end: the seconds measured, user + system CPU seconds and the share
# of one core. The first two seconds (boot, the Pause) are left out.
set -euo pipefail
build=${1:-build}
seconds=${2:-60}
shift $(( $# > 2 ? 2 : $# ))
frontends=("$@")
[ ${#frontends[@]} -eq 0 ] && frontends=(headless window terminal)
vornapc=$(realpath "$build/host/vornapc")
[ -x "$vornapc" ] || { echo "no $vornapc: build first" >&2; exit 1; }

work=$(mktemp -d)
xvfb=
session=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  [ -n "$session" ] && tmux -L "$session" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/c"
printf 'idle\nkey Pause\nwait 100000s\nquit\n' >"$work/pause.vpcs"
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
run_args=(--clock real --drive "C=$work/c" --script "$work/pause.vpcs")

for frontend in "${frontends[@]}"; do
  case "$frontend" in
    headless)
      "$vornapc" --frontend headless "${run_args[@]}" >/dev/null 2>&1 &
      pid=$!
      ;;
    window)
      command -v Xvfb >/dev/null || { echo "window: Xvfb is not installed" >&2; continue; }
      exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
      xvfb=$!
      read -r -u 3 number
      DISPLAY=:$number "$vornapc" --frontend window "${run_args[@]}" >/dev/null 2>&1 &
      pid=$!
      ;;
    terminal)
      command -v tmux >/dev/null || { echo "terminal: tmux is not installed" >&2; continue; }
      session=paused-cpu-$$
      tmux -L "$session" -f /dev/null new-session -d -x 100 -y 30 \
        "exec '$vornapc' --frontend terminal $(printf "'%s' " "${run_args[@]}")"
      sleep 0.5
      pid=$(tmux -L "$session" list-panes -F '#{pane_pid}')
      ;;
    *)
      echo "no such front-end: $frontend (headless, window, terminal)" >&2
      continue
      ;;
  esac
  sleep 2
  before=$(cpu_ticks "$pid")
  start=$(date +%s.%N)
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  end=$(date +%s.%N)
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v f="$frontend" -v a="$after" -v b="$before" -v t="$ticks" -v t0="$start" -v t1="$end" \
    'BEGIN { d = t1 - t0; c = (a - b) / t;
             printf "%s, paused: %.1f s, %.2f CPU s, %.3f %% of one core\n", f, d, c, 100 * c / d }'
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; xvfb=; fi
  if [ -n "$session" ]; then tmux -L "$session" kill-server 2>/dev/null || true; session=; fi
done
