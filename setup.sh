#!/usr/bin/env bash
# Sets up, builds and then runs vornapc or the tests.
#   ./setup.sh run [vornapc options]   install what is missing, build vornapc, start it
#   ./setup.sh test [--sanitize]       install what is missing, build, run every test
#   ./setup.sh web | web-test          the web page: build it in build-web/page; test it
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev
          libgif-dev libpng-dev zlib1g-dev console-cyrillic console-setup-linux libx11-dev xvfb
          xauth tmux twm libchafa-dev
          clang lld libc6-dev-i386 lib32stdc++-12-dev dosbox mtools xdotool)

usage() {
  echo "usage: ./setup.sh run [vornapc options] | ./setup.sh test [--sanitize] |" \
       "./setup.sh web | ./setup.sh web-test" >&2
  exit 2
}

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || true
    apt-get install -y -q "${missing[@]}"
  else
    echo "setup: these Debian packages are missing; install them and run this again:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}

# build DIR TARGET [cmake options]: one progress line; the whole log only when it fails.
build() {
  local dir=$1 target=$2
  shift 2
  mkdir -p "$dir"
  local log="$dir/setup-build.log"
  echo "setup: building $target in $dir (log: $log)"
  if ! { cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" &&
         cmake --build "$dir" -j"$(nproc)" --target "$target"; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "setup: the build failed; the whole log is in $log" >&2
    exit 1
  fi
}

# ctest pads each test's line with dots to the longest name, which wraps in 80 columns: one
# short line a test (count, status, time, name cut to fit), all else as ctest says it.
compact() {
  awk '
    /^ +Start +[0-9]+: / { next }
    /^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: / && / sec$/ {
      dots = 0
      for (i = 5; i < NF - 1; i++) if ($i ~ /^\.+$/) { dots = i; break }
      status = ""
      if (dots > 0) for (i = dots + 1; i < NF - 1; i++) status = status (status == "" ? "" : " ") $i
      line = sprintf("%9s  %-10s %7s  %s", $1, status, $(NF - 1) "s", $4)
      print substr(line, 1, 80)
      next
    }
    { print }'
}

run_tests() {
  if [ -t 1 ]; then
    ctest --output-on-failure --progress -j"$(nproc)"
  else
    ctest --output-on-failure -j"$(nproc)" | compact
  fi
}

mode=${1:-}
[ $# -gt 0 ] && shift
case "$mode" in
  run)
    install_missing
    build build vornapc
    exec ./build/host/vornapc "$@"
    ;;
  test)
    sanitize=0
    for arg in "$@"; do
      case "$arg" in
        --sanitize) sanitize=1 ;;
        *) echo "setup: test takes only --sanitize, not $arg" >&2; usage ;;
      esac
    done
    install_missing
    if [ $sanitize -eq 1 ]; then
      build build-asan all -DVPC_SANITIZE=ON -DVPC_BENCHMARKS=OFF
      cd build-asan
    else
      build build all
      cd build
    fi
    set -o pipefail
    run_tests
    ;;
  web)
    exec web/setup.sh build
    ;;
  web-test)
    exec web/setup.sh test "$@"
    ;;
  *)
    [ -n "$mode" ] && echo "setup: no such command: $mode" >&2
    usage
    ;;
esac
