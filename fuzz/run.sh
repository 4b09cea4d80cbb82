#!/bin/sh
# The fuzz targets from here, as make fuzz-check and make fuzz run them (the targets and
# their tests are in fuzz/CMakeLists.txt):
#   fuzz/run.sh check   each target on the committed corpus, then a fixed short run (tests)
#   fuzz/run.sh fuzz    each target for FUZZ_SECONDS seconds (default 60), keeping new inputs
# FUZZ_BUILD (default build-fuzz), FUZZ_SECONDS, FUZZ_CXX (default clang++) and JOBS are
# passed on.
set -eu
cd "$(dirname "$0")/.."
build=FUZZ_BUILD=${FUZZ_BUILD:-build-fuzz}
case ${1:-check} in
  check) exec make fuzz-check "$build" ;;
  fuzz) exec make fuzz "$build" ;;
  *)
    echo "usage: fuzz/run.sh [check|fuzz]" >&2
    exit 2
    ;;
esac
