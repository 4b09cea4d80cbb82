#!/bin/sh
# Runs the same answers through two builds of the program with both streams redirected and
# fails unless every transcript (and exit status) is the same byte for byte.
#   same_bytes.sh REFERENCE-COMMAND OTHER-COMMAND
# The answers: the example run, the worked loans, and loans whose payments take the power
# function to large and small exponents, to the range limits and to its errors.
set -u
reference=$1
other=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
count=0
while IFS= read -r answers; do
  [ -z "$answers" ] && continue
  count=$((count + 1))
  printf '%s\r' $answers > "$scratch/in"
  sh -c "$reference" < "$scratch/in" > "$scratch/expected" 2>&1
  echo "exit $?" >> "$scratch/expected"
  sh -c "$other" < "$scratch/in" > "$scratch/actual" 2>&1
  echo "exit $?" >> "$scratch/actual"
  if ! cmp -s "$scratch/expected" "$scratch/actual"; then
    echo "different transcripts for the answers: $answers"
    diff "$scratch/expected" "$scratch/actual" | head -20
    status=1
  fi
done <<'ANSWERS'
220000 8.2 360 12
100000 6 120 60
220000 8.2 360 360
220000 8.2 360 0
1000 .0001 1000000 500000
5000 1E-9 120 60
7 1E-6 36 18
50000 25 30000 15000
1000000 99 1200 1
10 1199 16000 8000
10 1200 16383 100
10 1200 16384 16384
10 1200 20000 10
10 1200 40000 1
1234.5 -6 240 100
300000 3.75 480 479
1E6 .5 100000 99999
220000 0 360 12
220000 8.2 0 0
220000 -1200 360 12
ANSWERS

if [ $status -eq 0 ]; then
  echo "same bytes: $count transcripts"
fi
exit $status
