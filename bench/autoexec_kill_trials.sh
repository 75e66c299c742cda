#!/usr/bin/env bash
# Kill trials for the start line's rewrite of C:\AUTOEXEC.BAT: vornapc runs A:\INSTALL under
# the real clock over a C: whose AUTOEXEC.BAT is 2 MB; at a random moment of the rewrite it
# gets SIGKILL, SIGTERM or SIGINT (at random), and then a second INSTALL runs to the end. A
# trial loses data when afterwards neither AUTOEXEC.BAT nor AUTOEXEC.OLD holds every line of
# the user's file; a completed retry must leave the start line and the user's lines.
#   bench/autoexec_kill_trials.sh [BUILD_DIR] [TRIALS] [SPEED] [PC_SPEED]
# SPEED and PC_SPEED are vornapc's --speed and --pc-speed (default 1000 and 0). At the
# reference PC's pace (1 and 1, as users run it) the 2 MB rewrite takes minutes: give those
# for a few trials at the users' pace. A first uninterrupted run measures how long the
# rewrite takes; each kill comes at a random moment within it (from the first file it makes
# to the new AUTOEXEC.BAT complete in place).
# Prints one line a trial that did not end as it should and a summary; status 1 on a loss.
set -euo pipefail
build=${1:-build}
trials=${2:-300}
speed=${3:-1000}
pc_speed=${4:-0}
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

# INSTALL's dialogs: the banner (its tracing done), the drive, its confirmation, the copies, Yes to the start
# line, No to the reboot, the farewell.
# At a faster clock the banner's short waits take longer in machine time (the host's sleeps
# are longer than they): it is given more.
banner=15s
[ "$speed" != 1 ] && banner=600s
cat >"$work/install.vpcs" <<EOF
wait $banner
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

final_size=$(( $(stat -c %s "$work/user.bat") + ${#start_line} + 1 ))
new="$work/c/AUTOEXEC.\$\$\$"
# The rewrite has begun once the new file or (the old way) the .OLD is there; it is over
# once the new AUTOEXEC.BAT is whole and nothing else is being written.
begun() { [ -e "$new" ] || [ -e "$work/c/AUTOEXEC.OLD" ]; }
over() {
  ! [ -e "$new" ] && [ "$(stat -c %s "$work/c/AUTOEXEC.BAT" 2>/dev/null || echo 0)" -eq "$final_size" ]
}
fresh_c() {
  rm -rf "$work/c"
  mkdir "$work/c"
  cp "$work/user.bat" "$work/c/AUTOEXEC.BAT"
}
now_ms() { date +%s%3N; }

# The rewrite's length, uninterrupted.
fresh_c
install real --speed "$speed" --pc-speed "$pc_speed" &
pid=$!
until begun; do kill -0 "$pid" 2>/dev/null || break; sleep 0.001; done
t0=$(now_ms)
until over; do kill -0 "$pid" 2>/dev/null || break; sleep 0.001; done
rewrite_ms=$(( $(now_ms) - t0 + 1 ))
wait "$pid" || { echo "the uninterrupted INSTALL failed" >&2; exit 1; }
over || { echo "the uninterrupted INSTALL did not write AUTOEXEC.BAT" >&2; exit 1; }
echo "the rewrite takes $rewrite_ms ms (--speed $speed --pc-speed $pc_speed)"

signals=(KILL TERM INT)
losses=0
wrong=0
cut=0
late=0
for ((trial = 1; trial <= trials; ++trial)); do
  fresh_c
  install real --speed "$speed" --pc-speed "$pc_speed" &
  pid=$!
  until begun; do kill -0 "$pid" 2>/dev/null || break; sleep 0.001; done
  delay=$(( (RANDOM * 32768 + RANDOM) % rewrite_ms ))
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  signal=${signals[RANDOM % 3]}
  kill -0 "$pid" 2>/dev/null || late=$((late + 1))
  kill -s "$signal" "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  over || cut=$((cut + 1))
  install virtual || true
  if ! holds_user_file "$work/c/AUTOEXEC.BAT" && ! holds_user_file "$work/c/AUTOEXEC.OLD"; then
    losses=$((losses + 1))
    echo "trial $trial (SIG$signal after $delay ms): the user's file is lost"
  elif ! cmp -s "$work/c/AUTOEXEC.BAT" <(printf '%s\n' "$start_line"; cat "$work/user.bat"); then
    wrong=$((wrong + 1))
    echo "trial $trial (SIG$signal after $delay ms): AUTOEXEC.BAT is not the start line and the user's lines"
  fi
done
echo "$trials trials: $cut cut the rewrite short, $losses lost the user's file," \
     "$wrong left another AUTOEXEC.BAT ($late signals came after vornapc had ended)"
[ "$losses" -eq 0 ]
