#!/bin/sh
# The parts of `make test` and the verdict of the whole run, so that a part is one line of
# the Makefile and the run ends with one line that sums every part.
#   test_part.sh LOGS --start            a new run: an empty tally in the folder LOGS
#   test_part.sh LOGS NAME COMMAND...    runs COMMAND with its output kept in LOGS, shows
#                                        that output only if the part fails, then prints
#                                        "NAME: N passed, N failed (T s)" and adds to the tally
#   test_part.sh LOGS --verdict          prints "N passed, N failed" (", N skipped" if any)
#                                        for the run; exits 1 if anything failed
# A part's counts come from the last summary in its output: ctest's, or a line of its own
# "N passed, N failed" (", N skipped" may follow). A part without one counts as one test,
# passed if COMMAND exits 0. A part whose command fails counts at least one failure.
set -u
logs=$1
tally=$logs/tally
shift

case ${1:-} in
  --start)
    rm -rf "$logs"
    mkdir -p "$logs"
    : >"$tally"
    exit 0
    ;;
  --verdict)
    [ -s "$tally" ] || { echo "make test: no part ran" >&2; exit 1; }
    awk '{ p += $1; f += $2; s += $3 }
      END { line = p " passed, " f " failed"; if (s > 0) line = line ", " s " skipped"
            print line; exit f > 0 }' "$tally"
    exit
    ;;
esac

name=$1
shift
mkdir -p "$logs"
log=$logs/$(printf '%s' "$name" | tr -c 'A-Za-z0-9' '-').log
start=$(date +%s)
"$@" >"$log" 2>&1 </dev/null
status=$?
seconds=$(($(date +%s) - start))

counts=$(awk -v status="$status" '
  # ctest: "100% tests passed, 0 tests failed out of 7", then the tests that did not run
  /^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+$/ {
    found = 1; total = $NF; f = $4; s = 0; ctest = 1; next
  }
  ctest && /^[ \t]*[0-9]+ - .* \((Skipped|Disabled)\)$/ { s++; next }
  /^([A-Za-z]+: )?[0-9]+ passed, [0-9]+ failed(, [0-9]+ skipped)?$/ {
    found = 1; ctest = 0
    for (i = 1; i <= NF; i++) {
      if ($(i + 1) ~ /^passed/) total = $i
      if ($(i + 1) ~ /^failed/) f = $i
    }
    s = ($NF == "skipped") ? $(NF - 1) : 0
    total += f + s
  }
  END {
    if (!found) { total = 1; f = (status != 0); s = 0 }
    if (status != 0 && f == 0) { f = 1; total++ }
    print total - f - s, f, s
  }' "$log")
echo "$counts" >>"$tally"
# shellcheck disable=SC2086 # three numbers
set -- $counts
if [ "$2" -gt 0 ]; then
  lines=$(wc -l <"$log")
  [ "$lines" -le 400 ] || echo "... (the last 400 of $lines lines of $log)"
  tail -n 400 "$log"
fi
line="$name: $1 passed, $2 failed"
[ "$3" -eq 0 ] || line="$line, $3 skipped"
echo "$line ($seconds s)"
