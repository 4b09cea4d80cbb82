#!/bin/sh
# Runs every benchmark of a build in turn; each prints its own table.
#   bench/run.sh [BUILD_DIR]    (default build-bench, configured with -DQUENTALE_BENCH=ON)
set -eu
build=${1:-build-bench}
benches=$build/bench

# Runs one benchmark executable with its arguments, under a heading.
run() {
  name=$(basename "$1")
  if [ ! -x "$1" ]; then
    echo "bench/run.sh: $1 is missing (configure with -DQUENTALE_BENCH=ON and build)" >&2
    exit 1
  fi
  printf '\n=== %s ===\n' "$name"
  "$@"
}

run "$benches/number_bench"
run "$benches/process_bench" "$build/quentale" "$benches/one_line"
# The readline anchor is there when the library was found.
run "$benches/terminal_bytes_bench" "$build/quentale" "$benches/readline_anchor"
run "$benches/pipe_throughput_bench" "$build/quentale"
run "$benches/schedule_bench" "$build/quentale-schedule" "$build/quentale"
# Each further benchmark is one more line here.
