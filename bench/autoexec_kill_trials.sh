#!/usr/bin/env bash
# Kill trials for the start line's rewrite of C:\AUTOEXEC.BAT: vornapc runs A:\INSTALL under
# the real clock over a C: whose AUTOEXEC.BAT is 2 MB; as soon as the rewrite has begun it
# gets SIGKILL, SIGTERM or SIGINT (at random) after a random delay, and a second INSTALL runs
# to the end. A trial loses data when afterwards neither AUTOEXEC.BAT nor AUTOEXEC.OLD holds
# every line of the user's file; a completed retry leaves the start line and the user's lines.
#   bench/autoexec_kill_trials.sh [BUILD_DIR] [TRIALS] [SPEED]
# SPEED (default 1000) is vornapc's --speed: machine seconds a host second. At the reference
# PC's pace a 2 MB rewrite takes minutes of machine time, so the trials run the real clock
# faster than the wall; signals, files and the rewrite's steps are the same.
# Prints one line a trial that did not end as it should and a summary; status 1 on a loss.
set -euo pipefail
build=${1:-build}
trials=${2:-300}
speed=${3:-1000}
vornapc=$(realpath "$build/host/vornapc")
disk=$(realpath "$build/disk")
[ -x "$vornapc" ] || { echo "no $vornapc: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
start_line=$'C:\\VORNA\\VORNA 2\r'

# The user's file: 10,001 CR LF lines, 2 MB, none naming the saver.
{
  printf '@ECHO OFF\r\n'
  for ((i = 0; i < 10000; ++i)); do printf 'REM %06d %0189d\r\n' "$i" 0; done
} >"$work/user.bat"

# INSTALL's dialogs: the banner, the drive, its confirmation, the copies, Yes to the start
# line, No to the reboot, the farewell.
cat >"$work/install.vpcs" <<'EOF'
wait 12s
key Enter
idle
key Enter
idle
key Enter
idle
key Enter
idle
key Right
key Enter
idle
key Enter
idle
quit
EOF

install() {  # install CLOCK [more options]: INSTALL over $work/c
  local clock=$1
  shift
  "$vornapc" --frontend headless --clock "$clock" "$@" --drive "C=$work/c" --drive "A=$disk" \
    --script "$work/install.vpcs" --run 'A:\INSTALL' >/dev/null 2>&1
}

# Whether file $1 holds every line of the user's file, in order, and nothing else but lines
# naming the saver.
holds_user_file() {
  [ -f "$1" ] && grep -av 'VORNA' "$1" | cmp -s - "$work/user.bat"
}

signals=(KILL TERM INT)
losses=0
wrong=0
cut=0
for ((trial = 1; trial <= trials; ++trial)); do
  rm -rf "$work/c"
  mkdir "$work/c"
  cp "$work/user.bat" "$work/c/AUTOEXEC.BAT"
  install real --speed "$speed" &
  pid=$!
  # The rewrite begins with the first of its files: the new one, or (before) the .OLD.
  until [ -e "$work/c/AUTOEXEC.\$\$\$" ] || [ -e "$work/c/AUTOEXEC.OLD" ]; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.001
  done
  sleep "0.$(printf '%03d' $((RANDOM % 400)))"
  signal=${signals[RANDOM % 3]}
  kill -s "$signal" "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # Cut short when the new file was not yet in place.
  if [ -e "$work/c/AUTOEXEC.\$\$\$" ] || ! [ -e "$work/c/AUTOEXEC.BAT" ] ||
     ! { head -c 18 "$work/c/AUTOEXEC.BAT" | cmp -s - <(printf '%s\n' "$start_line") &&
         holds_user_file "$work/c/AUTOEXEC.BAT"; }; then
    cut=$((cut + 1))
  fi
  install virtual || true
  if ! holds_user_file "$work/c/AUTOEXEC.BAT" && ! holds_user_file "$work/c/AUTOEXEC.OLD"; then
    losses=$((losses + 1))
    echo "trial $trial (SIG$signal): the user's file is lost"
  elif ! cmp -s "$work/c/AUTOEXEC.BAT" <(printf '%s\n' "$start_line"; cat "$work/user.bat"); then
    wrong=$((wrong + 1))
    echo "trial $trial (SIG$signal): AUTOEXEC.BAT is not the start line and the user's lines"
  fi
done
echo "$trials trials, $cut cut short during the rewrite, $losses lost the user's file," \
     "$wrong left another AUTOEXEC.BAT"
[ "$losses" -eq 0 ]
