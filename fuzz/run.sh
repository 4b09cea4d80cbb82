#!/bin/sh
# Builds the fuzz targets into their own folder and runs them.
#   fuzz/run.sh check   each target on the committed corpus, then a fixed short run (tests)
#   fuzz/run.sh fuzz    each target for FUZZ_SECONDS seconds (default 60), keeping new inputs
set -eu

cd "$(dirname "$0")/.."
BUILD=${FUZZ_BUILD:-build-fuzz}
CXX_FOR_FUZZ=${FUZZ_CXX:-clang++}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
TARGETS="number_reader line_editor key_decoder dialogue"

if ! command -v "$CXX_FOR_FUZZ" >/dev/null 2>&1; then
  echo "fuzz: $CXX_FOR_FUZZ not found (on Debian: apt-get install clang libclang-rt-dev)" >&2
  exit 1
fi

cmake -S fuzz -B "$BUILD" -DCMAKE_CXX_COMPILER="$CXX_FOR_FUZZ"
cmake --build "$BUILD" -j "$JOBS"

mode=${1:-check}
mkdir -p "$BUILD/crashes"
passed=0
for target in $TARGETS; do
  seeds=fuzz/corpus/$target
  case $mode in
    check)
      # New inputs go to a scratch folder, so the committed corpus stays as it is. Every
      # seed runs first, so a crash kept in the corpus is replayed on every test run.
      scratch=$BUILD/check/$target
      rm -rf "$scratch"
      mkdir -p "$scratch"
      log=$BUILD/check/$target.log
      if "$BUILD/${target}_fuzzer" -runs=2000 -seed=1 -timeout=10 \
        -artifact_prefix="$BUILD/crashes/$target-" "$scratch" "$seeds" >"$log" 2>&1; then
        echo "fuzz: $target passed its corpus and 2000 runs"
        passed=$((passed + 1))
      else
        tail -n 60 "$log" >&2
        echo "fuzz: $target FAILED (log: $log)" >&2
        echo "$passed passed, 1 failed"
        exit 1
      fi
      ;;
    fuzz)
      seconds=${FUZZ_SECONDS:-60}
      found=$BUILD/corpus/$target
      mkdir -p "$found"
      echo "fuzz: $target for $seconds s (new inputs in $found)"
      "$BUILD/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 \
        -artifact_prefix="$BUILD/crashes/$target-" "$found" "$seeds"
      ;;
    *)
      echo "usage: fuzz/run.sh [check|fuzz]" >&2
      exit 2
      ;;
  esac
done
[ "$mode" != check ] || echo "$passed passed, 0 failed"
