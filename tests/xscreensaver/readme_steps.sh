#!/usr/bin/env bash
# README's XScreenSaver steps, followed literally by a user who is not root, in a fresh HOME,
# with Debian's xscreensaver on Xvfb: the install step (staged under a DESTDIR, so that the
# test leaves the system alone; PATH finds the programs there as it would in /usr/local/bin),
# README's own `cat > ~/.xscreensaver` block, the daemon, `xscreensaver-command -activate`.
# Passes when vornatubes draws the tubes into XScreenSaver's window; says which process
# draws. Exit 77 (skipped) where xscreensaver or Xvfb is missing.
#   readme_steps.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2

for tool in xscreensaver xscreensaver-command Xvfb xwd setpriv; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (Debian: xscreensaver, xvfb, x11-apps, util-linux)"
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

# A user who is not root: XScreenSaver refuses to run as root.
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  user=nobody
else
  as_user=()
  user=$(id -un)
fi

# Step 1: ./setup.sh install, which runs cmake --install on the build.
DESTDIR=$work/root cmake --install "$build" >"$work/install.log"
bin=$work/root/usr/local/bin
[ -x "$bin/vornatubes" ] || { echo "the install step put no vornatubes into $bin"; exit 1; }

home=$work/home
mkdir -p "$home"
[ "$(id -u)" -eq 0 ] && chown -R 65534:65534 "$home" "$work"
run() {
  env -i HOME="$home" PATH="$bin:/usr/local/bin:/usr/bin:/bin" ${DISPLAY:+DISPLAY=$DISPLAY} \
    "${as_user[@]}" "$@"
}
# In the background, as the process itself, so that $! is its id and the end can stop it.
start() {
  exec env -i HOME="$home" PATH="$bin:/usr/local/bin:/usr/bin:/bin" \
    ${DISPLAY:+DISPLAY=$DISPLAY} "${as_user[@]}" "$@"
}

# Step 2: README's block, exactly as it stands there.
block=$(awk '
  /cat > ~\/\.xscreensaver <<.EOF.$/ { indent = index($0, "cat") - 1; inside = 1 }
  inside { print substr($0, indent + 1) }
  inside && $0 ~ /^ *EOF$/ { exit }' "$source/README.md")
[ -n "$block" ] || { echo "README.md has no 'cat > ~/.xscreensaver' block"; exit 1; }
echo "README's block, run as $user in a fresh HOME:"
echo "$block"
run bash -c "$block"

# Step 3: the daemon on a display of its own, and the activation.
start Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")
start xscreensaver --no-splash >"$work/daemon.log" 2>&1 &
pids+=($!)
daemon=$!
for _ in $(seq 100); do run xscreensaver-command -version >/dev/null 2>&1 && break; sleep 0.1; done
run xscreensaver-command -activate

# Which process draws: a live vornatubes that this daemon started. Others of the same user may
# be about (another run's, or a zombie that no init reaps), so the daemon must be its ancestor.
started_by_daemon() {
  local pid=$1
  while [ -n "$pid" ] && [ "$pid" -gt 1 ]; do
    [ "$pid" -eq "$daemon" ] && return 0
    pid=$(ps -o ppid= -p "$pid" | tr -d ' ') || return 1
  done
  return 1
}
drawer=
for _ in $(seq 150); do
  for candidate in $(pgrep -u "$user" -x vornatubes || true); do
    [ "$(ps -o stat= -p "$candidate" | cut -c1)" = Z ] && continue
    started_by_daemon "$candidate" && { drawer=$candidate; break; }
  done
  [ -n "$drawer" ] && break
  sleep 0.1
done
if [ -z "$drawer" ]; then
  echo "no vornatubes runs after the activation; the daemon said:"
  cat "$work/daemon.log"
  ps -o pid,ppid,user,args -u "$user" || true
  exit 1
fi
echo "drawing: process $drawer ($(readlink "/proc/$drawer/exe")), started by:"
pid=$drawer
while [ "$pid" -gt 1 ]; do
  ps -o pid=,user=,args= -p "$pid"
  [ "$pid" -eq "$daemon" ] && break
  pid=$(ps -o ppid= -p "$pid" | tr -d ' ')
done
[ "$pid" -eq "$daemon" ] || { echo "vornatubes was not started by the daemon"; exit 1; }
# XScreenSaver looks in its own directory before PATH: after a real ./setup.sh install on
# this machine, that copy draws.
if [ "$(readlink "/proc/$drawer/exe")" != "$bin/vornatubes" ]; then
  echo "note: an installed vornatubes draws, not this build's (found before PATH)"
fi

# The tubes on the screen: thousands of colours (the shaded beads, scaled smoothly) where the
# blank screen has one and the logo alone a few hundred. The daemon fades in, and the tubes
# need a moment to wind.
colours=0
for _ in $(seq 80); do
  xwd -root -silent >"$work/screen.xwd"
  colours=$(od -An -v -tx4 "$work/screen.xwd" | tr -s ' ' '\n' | sort -u | wc -l)
  [ "$colours" -gt 2000 ] && break
  sleep 0.25
done
echo "the screen shows $colours different pixel words"
[ "$colours" -gt 2000 ] || { echo "the screen shows no tubes"; exit 1; }
if [ -n "${VPC_SHOT_DIR:-}" ]; then cp "$work/screen.xwd" "$VPC_SHOT_DIR/xscreensaver.xwd"; fi
echo "ok: xscreensaver-command -activate shows the tubes"
