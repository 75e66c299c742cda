#!/usr/bin/env bash
# Sets up, builds and then runs vornapc or the tests.
#   ./setup.sh run [vornapc options]   install what is missing, build vornapc and vornatubes,
#                                      start vornapc
#   ./setup.sh test [--sanitize]       install what is missing, build, run every test
#   ./setup.sh install [PREFIX]        build, then install vornapc, vornatubes and the
#                                      XScreenSaver hack (PREFIX /usr/local unless given)
#   ./setup.sh web | web-test          the web page: build it in build-web/page; test it
# The caller's directory stays the current one: relative paths given to vornapc are the
# caller's, and its screenshots land there.
set -euo pipefail
repo=$(cd "$(dirname "$0")" && pwd)

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev
          libgif-dev libpng-dev zlib1g-dev console-cyrillic console-setup-linux libx11-dev xvfb
          xauth tmux twm libchafa-dev
          clang lld libc6-dev-i386 lib32stdc++-12-dev dosbox mtools xdotool)
# What only the tests use: README's XScreenSaver steps run with Debian's daemon, and xwd
# reads its screen back.
test_packages=(xscreensaver x11-apps)

usage() {
  echo "usage: ./setup.sh run [vornapc options] | ./setup.sh test [--sanitize] |" \
       "./setup.sh install [PREFIX] | ./setup.sh web | ./setup.sh web-test" >&2
  exit 2
}

# install_missing [MORE PACKAGES]
install_missing() {
  local missing=()
  for p in "${packages[@]}" "$@"; do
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

# build DIR "TARGET..." [cmake options]: one progress line; the whole log only when it fails.
# DIR is relative to the repository.
build() {
  local dir=$repo/$1 targets=$2
  shift 2
  mkdir -p "$dir"
  local log="$dir/setup-build.log"
  echo "setup: building $targets in $dir (log: $log)"
  # shellcheck disable=SC2086 # the targets are words
  if ! { cmake -S "$repo" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" &&
         cmake --build "$dir" -j"$(nproc)" --target $targets; } >"$log" 2>&1; then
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
    build build "vornapc vornatubes"
    exec "$repo/build/host/vornapc" "$@"
    ;;
  test)
    sanitize=0
    for arg in "$@"; do
      case "$arg" in
        --sanitize) sanitize=1 ;;
        *) echo "setup: test takes only --sanitize, not $arg" >&2; usage ;;
      esac
    done
    install_missing "${test_packages[@]}"
    # The test run is a developer's: a warning fails it.
    if [ $sanitize -eq 1 ]; then
      build build-asan all -DVPC_SANITIZE=ON -DVPC_BENCHMARKS=OFF -DVPC_WERROR=ON
      cd "$repo/build-asan"
    else
      build build all -DVPC_WERROR=ON
      cd "$repo/build"
    fi
    set -o pipefail
    run_tests
    ;;
  install)
    [ $# -le 1 ] || usage
    prefix=${1:-/usr/local}
    install_missing
    build build "vornapc vornatubes"
    # What goes where: the programs into PREFIX/bin, the package disk into
    # PREFIX/share/vornapc, the hack and its settings where XScreenSaver looks (cmake's
    # VPC_XSCREENSAVER_HACKDIR and VPC_XSCREENSAVER_CONFIGDIR).
    if [ "$(id -u)" -eq 0 ]; then
      cmake --install "$repo/build" --prefix "$prefix"
    elif command -v sudo >/dev/null; then
      echo "setup: installing into $prefix and XScreenSaver's directories with sudo"
      sudo cmake --install "$repo/build" --prefix "$prefix"
    else
      echo "setup: built; install it as root with:"
      echo "  cmake --install $repo/build --prefix $prefix"
      exit 1
    fi
    ;;
  web)
    exec "$repo/web/setup.sh" build
    ;;
  web-test)
    exec "$repo/web/setup.sh" test "$@"
    ;;
  *)
    [ -n "$mode" ] && echo "setup: no such command: $mode" >&2
    usage
    ;;
esac
