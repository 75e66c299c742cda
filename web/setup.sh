#!/usr/bin/env bash
# The web page: its toolchain (Debian's emscripten, node-acorn, Chromium; npm for the test's
# puppeteer-core), its build in build-web/ and its test in the system's Chromium.
#   web/setup.sh toolchain   install what is missing (as root), else say what; status 1 if absent
#   web/setup.sh build       toolchain, the native generators in build/, then build-web/page
#   web/setup.sh test        build, then the page's test in headless Chromium
# JOBS=N builds with N jobs (default: every core). A worktree of another commit builds its own
# page in its own build-web/ (for a benchmark's base).
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian keeps its Node modules (acorn, for emcc's JS optimizer) outside Node's own path.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# The test drives the system's Chromium; no browser is ever downloaded.
export PUPPETEER_SKIP_DOWNLOAD=1

# Each package, and how to tell it is there.
has_emscripten() { command -v emcc; }
has_node_acorn() { node -e "require('acorn')"; }
has_chromium() { command -v chromium; }
has_npm() { command -v npm; }
needs=(emscripten node_acorn chromium npm)

missing_packages() {
  local out=()
  for need in "${needs[@]}"; do
    "has_$need" >/dev/null 2>&1 || out+=("${need//_/-}")
  done
  echo "${out[@]}"
}

toolchain() {
  local missing
  missing=$(missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "web: these Debian packages are missing; install them and run this again:"
    echo "  sudo apt-get install -y $missing"
    return 1
  fi
  echo "web: installing $missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  # shellcheck disable=SC2086
  apt-get install -y -q $missing || return 1
  [ -z "$(missing_packages)" ]
}

jobs=${JOBS:-$(nproc)}

build() {
  toolchain || exit 1
  local log=build-web/setup-build.log
  mkdir -p build-web
  echo "web: building the page in build-web/page (log: $log)"
  # The generators (fonts, art, the package disk) and vornapc (for the test's snaps) run on
  # this machine: they come from the native build.
  if ! { cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
         cmake --build build -j"$jobs" --target vornapc vpc_tools &&
         emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
           -DVPC_NATIVE_BUILD="$PWD/build" &&
         cmake --build build-web -j"$jobs"; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "web: the build failed; the whole log is in $log" >&2
    exit 1
  fi
  ls -l build-web/page
}

run_test() {
  build
  (cd web && if [ ! -d node_modules/puppeteer-core ]; then
     npm ci --no-audit --no-fund --loglevel=error
   fi)
  node web/test/page_test.mjs --page build-web/page --vornapc build/host/vornapc "$@"
}

mode=${1:-}
[ $# -gt 0 ] && shift
case "$mode" in
  toolchain) toolchain ;;
  build) build ;;
  test) run_test "$@" ;;
  *)
    echo "usage: web/setup.sh toolchain | build | test [--shots DIR] [--measure]" >&2
    exit 2
    ;;
esac
