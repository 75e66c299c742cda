#!/bin/sh
# The conventional memory VORNA.EXE keeps resident, in DOSBox: DOSBox's MEM before and after
# "VORNA 1", the difference in KB. Usage: bench/dos_resident.sh [build-dir]
set -eu
build=${1:-build}
exe="$build/dos/VORNA.EXE"
[ -f "$exe" ] || { echo "no $exe" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/c" "$dir/home"
cp "$exe" "$dir/c/VORNA.EXE"
cat >"$dir/dosbox.conf" <<CONF
[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[midi]
mpu401=none
[dos]
keyboardlayout=none
[autoexec]
mount c "$dir/c"
c:
mem > BEFORE.TXT
vorna 1
mem > AFTER.TXT
exit
CONF
HOME="$dir/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout 60 dosbox -conf "$dir/dosbox.conf" -noconsole >"$dir/log" 2>&1 || true
free() { grep -i "free conventional" "$1" | sed 's/^ *\([0-9]*\).*/\1/'; }
before=$(free "$dir/c/BEFORE.TXT")
after=$(free "$dir/c/AFTER.TXT")
[ -n "$before" ] && [ -n "$after" ] || { echo "MEM gave nothing" >&2; cat "$dir/log" >&2; exit 1; }
echo "free conventional memory: $before KB before, $after KB after VORNA 1"
echo "VORNA keeps $((before - after)) KB"
