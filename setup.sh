#!/usr/bin/env bash
# Sets up, builds and then runs vornapc or the tests.
#   ./setup.sh run [vornapc options]   install what is missing, build, start vornapc
#   ./setup.sh test [--sanitize]       install what is missing, build, run every test
#   ./setup.sh web | web-test          the web page: build it in build-web/page; test it
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev
          libgif-dev libpng-dev zlib1g-dev console-cyrillic xvfb xauth tmux)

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

build() {  # build DIR [cmake options]
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

mode=${1:-}
[ $# -gt 0 ] && shift
case "$mode" in
  run)
    install_missing
    build build
    exec ./build/host/vornapc "$@"
    ;;
  test)
    install_missing
    if [ "${1:-}" = "--sanitize" ]; then
      build build-asan -DVPC_SANITIZE=ON -DVPC_BENCHMARKS=OFF
      cd build-asan
    else
      build build
      cd build
    fi
    ctest --output-on-failure -j"$(nproc)"
    ;;
  web)
    exec web/setup.sh build
    ;;
  web-test)
    exec web/setup.sh test "$@"
    ;;
  *)
    echo "usage: ./setup.sh run [vornapc options] | ./setup.sh test [--sanitize] | ./setup.sh web | ./setup.sh web-test" >&2
    exit 2
    ;;
esac
