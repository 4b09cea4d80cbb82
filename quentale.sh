#!/bin/sh
# The README's two commands for a fresh Debian machine: each installs the Debian packages
# it needs when they are missing, then runs its make target.
#   ./quentale.sh run        what building the program needs, then make run
#   ./quentale.sh test       that and what the tests need, then make test
#   ./quentale.sh web        what building the page needs, then make web
#   ./quentale.sh bench      what the tests need and the benchmarks too, then make bench
#   ./quentale.sh packages run|test|web|bench    the install step alone
# Packages are installed as root, or through sudo -n where that works without a password;
# otherwise the script prints the install line to run and stops.
set -eu
cd "$(dirname "$0")"

# The one list of what a machine needs. A part of the tests that needs more adds its
# packages to test_packages.
run_packages="make cmake g++"
test_packages="$run_packages libgtest-dev tmux clang libclang-rt-dev dpkg-dev file
  lintian mandoc groff-base libmpfr-dev g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user
  googletest emscripten chromium"
# The page (make web): emscripten, and npm for the terminal emulator's package. A Node.js
# from outside Debian brings its own npm, and Debian's npm package would not go with it:
# npm is asked for only when there is no npm command.
web_packages="$run_packages emscripten"
command -v npm >/dev/null 2>&1 || web_packages="$web_packages npm"
# The page's tests in headless Chromium take puppeteer-core through npm as well.
command -v npm >/dev/null 2>&1 || test_packages="$test_packages npm"

# The benchmarks: Google Benchmark, and readline for the line editor they compare with.
bench_packages="$test_packages libbenchmark-dev libreadline-dev"

usage() {
  echo "usage: ./quentale.sh run|test|web|bench   (or: ./quentale.sh packages run|test|web|bench)" >&2
  exit 2
}

# The packages of the list that are not installed.
missing() {
  for package in "$@"; do
    case $(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null) in
      ii*) ;;
      *) printf '%s ' "$package" ;;
    esac
  done
}

install_packages() {
  need=$(missing "$@")
  need=${need% }
  [ -n "$need" ] || return 0
  if [ "$(id -u)" -eq 0 ]; then
    as_root=
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    as_root="sudo -n"
  else
    echo "quentale.sh: these Debian packages are missing: $need" >&2
    echo "Install them as root, then run this command again:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends $need" >&2
    exit 1
  fi
  # Nothing of the standard input goes to apt: it may hold the program's answers.
  echo "quentale.sh: installing $need"
  $as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null
  # shellcheck disable=SC2086 # one word per package
  $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $need </dev/null
}

command=${1:-}
[ "$command" = packages ] && command=${2:-}
case $command in
  run) packages=$run_packages ;;
  test) packages=$test_packages ;;
  web) packages=$web_packages ;;
  bench) packages=$bench_packages ;;
  *) usage ;;
esac
# shellcheck disable=SC2086 # one word per package
install_packages $packages
[ "$1" = packages ] || exec make "$command"
