#!/bin/sh
# The parts of `make test` and the verdict of the whole run, so that a part is one line of
# the Makefile and the run ends with one line that sums every part.
#   test_part.sh LOGS --start            a new run: an empty tally in the folder LOGS
#   test_part.sh LOGS NAME COMMAND...    runs COMMAND with its output kept in LOGS, shows
#                                        that output only if the part fails, then prints
#                                        "NAME: N passed, N failed (T s)" and adds to the tally
#   test_part.sh LOGS --verdict          prints "N passed, N failed" (", N skipped" if any)
#                                        for the run; exits 1 if anything failed
# A part is one or more CTest runs: COMMAND finds a folder of its own in the environment
# variable QUENTALE_TEST_REPORTS, each run writes its JUnit report there (ctest
# --output-junit, as the Makefile's test targets do), and the part's counts are the sums of
# those reports. A part with no report (a script of its own, or a build that failed before
# its tests ran) counts as one test, passed if COMMAND exits 0, unless its output has a line
# "N passed, N failed" (", N skipped" may follow; the last such line counts). A part whose
# command fails counts at least one failure.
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
part=$(printf '%s' "$name" | tr -c 'A-Za-z0-9' '-')
log=$logs/$part.log
QUENTALE_TEST_REPORTS=$(cd "$logs" && pwd)/$part.reports
export QUENTALE_TEST_REPORTS
rm -rf "$QUENTALE_TEST_REPORTS"
mkdir -p "$QUENTALE_TEST_REPORTS"
start=$(date +%s)
"$@" >"$log" 2>&1 </dev/null
status=$?
seconds=$(($(date +%s) - start))

set -- "$QUENTALE_TEST_REPORTS"/*.xml
if [ -f "$1" ]; then
  # Each test is a <testcase> element with its status: run (passed), fail, disabled, or
  # notrun, which is a skip only when the test asked for it (SKIP_RETURN_CODE or
  # SKIP_REGULAR_EXPRESSION) and a failure otherwise (a missing executable, a fixture that
  # failed). The tests' own output in the report is escaped, so no line of it starts an
  # element.
  counts=$(awk '
    function settle() {
      if (notRun) { if (asked) s++; else f++ }
      notRun = 0; asked = 0
    }
    /^[ \t]*<testcase / {
      settle()
      n++
      if (/ status="fail"/) f++
      else if (/ status="disabled"/) s++
      else if (/ status="notrun"/) notRun = 1
    }
    notRun && /^[ \t]*<skipped message="SKIP_/ { asked = 1 }
    END { settle(); print n + 0, f + 0, s + 0 }
  ' "$@")
else
  counts=$(awk -v status="$status" '
    /^([A-Za-z]+: )?[0-9]+ passed, [0-9]+ failed(, [0-9]+ skipped)?$/ {
      found = 1
      for (i = 1; i <= NF; i++) {
        if ($(i + 1) ~ /^passed/) p = $i
        if ($(i + 1) ~ /^failed/) f = $i
      }
      s = ($NF == "skipped") ? $(NF - 1) : 0
    }
    END { if (found) print p + f + s, f, s; else print 1, (status != 0), 0 }' "$log")
fi
# shellcheck disable=SC2086 # three numbers: tests, failed, skipped
set -- $counts
total=$1 failed=$2 skipped=$3
if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
  failed=1
  total=$((total + 1))
fi
counts="$((total - failed - skipped)) $failed $skipped"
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
