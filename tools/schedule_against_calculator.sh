#!/bin/sh
# The schedule beside the calculator through pipes, on random loans and random payments J:
# row J's three facts (and the payment in every record) must be the digits the calculator
# prints for the same answers and J; an argument must be refused exactly when the
# calculator answers "Redo from start" to it (PAYMENTS also when it is no whole number from 1
# to 16777216); and when a formula faults, the rows before it must be the calculator's and
# the message the text of the calculator's report for the first faulting J. With a
# reference schedule (the native one, for a cross or node build), every output of the
# schedule is compared with the reference's as well, byte for byte, and so are its status
# and its words when its output cannot be written.
#   schedule_against_calculator.sh SCHEDULE-COMMAND CALCULATOR-COMMAND [REFERENCE-COMMAND]
# Each command is a shell command line (an emulator and the program, say). LOANS and SEED in
# the environment set how many random loans are run (default 40) and the seed (default 2026);
# a failure names the loan, which reruns alone as the arguments shown.
set -u
schedule=$1
calculator=$2
reference=${3:-}
loans=${LOANS:-40}
seed=${SEED:-2026}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
separator=$(printf '\037')
failures=0
checked=0
facts=0
refusals=0
faults=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The cases, one a line, their fields apart by the unit separator: the three argument texts,
# then the payments J to look at, apart by blanks. First loans, whose texts are numbers in
# the calculator's several syntaxes; then probes, texts of every kind (numbers, near-numbers,
# refused ones) in one argument of the example; then the loans that fault.
awk -v loans="$loans" -v seed="$seed" -v sep="$separator" '
function below(n) { return int(rand() * n) }
function pick(list,   parts, count) {
  count = split(list, parts, "|")
  return parts[1 + below(count)]
}
function digits(n,   text) {
  text = ""
  while (n-- > 0) text = text below(10)
  return text
}
function decimal(   text, at) {
  text = digits(1 + below(7))
  if (rand() < 0.4) {
    at = below(length(text) + 1)
    text = substr(text, 1, at) "." substr(text, at + 1)
  }
  if (rand() < 0.2) text = pick("-|+|- | ") text
  if (rand() < 0.2) text = text pick("E|e|D|d") pick("|+|-") digits(below(3))
  if (rand() < 0.1) text = text pick("!|#|%|&| !|%%")
  return text
}
function radix() {
  return pick("&H|&h|&O|&o|&") pick("||-|+") digits(below(6)) (rand() < 0.2 ? "&" : "")
}
function edge() {
  return pick("0|-0|000|0.0||   |.|E5|1E-|-|+|3.4028235E38|3.40282357E38|1E39|1E400|1E-50|7E-46|" \
              "1.5E-45|&HFFFF|&H10000|&H8000&|&HFFFFFFFF|40000%|-32768%|2.5%|2147483648&|" \
              "99999999999999999999999|16777216|16777217|16777218|360.0|3.6E2|&H168|1 2|12 ")
}
function refused() {
  return pick("abc|12abc|$5|5.5.5|..5|5..|1,000|1,2|\"7\"|&9|& H10|5!!|x|1E3E3|12 34a|1 ,|" \
              sprintf("%c", 39))
}
function probe() {
  r = rand()
  if (r < 0.35) return decimal()
  if (r < 0.5) return radix()
  if (r < 0.75) return edge()
  return refused()
}
function capitalText() {
  return pick(below(1000000) "|" below(100000) "." digits(2) "|" \
              (1 + below(9)) "." digits(2) "E" (3 + below(4)) "|" below(50000) "!|" \
              "&H" sprintf("%X", below(65536)) "|" below(1000) " " digits(3) "|." digits(3))
}
function rateText() {
  return pick(below(30) "." digits(1 + below(3)) "|" below(20) "|-" below(10) "." digits(1) "|" \
              "." digits(4) "|" below(1200) "|1E-" (1 + below(4)) "|8.2#")
}
function countText(n) {
  return pick(n "|" n "!|" n ".0|&H" sprintf("%X", n) "|" n "#")
}
# The first and the last payment, and three at random.
function payments(n,   list, k) {
  list = "1 " n
  for (k = 0; k < 3; ++k) list = list " " (1 + below(n))
  return list
}
BEGIN {
  srand(seed)
  for (i = 0; i < loans; ++i) {
    n = rand() < 0.8 ? 1 + below(600) : 1 + below(5000)
    print capitalText() sep rateText() sep countText(n) sep payments(n)
  }
  for (i = 0; i < loans; ++i) {
    at = below(3)
    text = probe()
    print (at == 0 ? text : "220000") sep (at == 1 ? text : "8.2") sep \
          (at == 2 ? text : "360") sep "1"
  }
  # A fault in the payment (0 / 0, and a zero base to a negative power); (1 + r)^n beyond
  # the range in the first row; both powers infinite from J = 16384; the payment 0 times an
  # infinite capital share in the first row, which the calculator shows as 1.#INF.
  print "220000" sep "0" sep "360" sep "1 12"
  print "220000" sep "-1200" sep "360" sep "1"
  print "220000" sep "1200" sep "40000" sep "1 2"
  print "10" sep "1200" sep "20000" sep "1 9000 16383 16384 16385"
  print "220000" sep "-600" sep "20000" sep "1 2"
}' > "$scratch/cases"

# What the calculator answered: "refused Q REASON" for the first answer it refused (Q its
# question, 1 to 3; REASON "none", "Overflow" or "Type mismatch"), "error MESSAGE" for a
# run-time error report, else "facts PAYMENT CAPITAL% REPAID% INTEREST" for payment J.
read_calculator() {
  tr -d '\r' | awk '
  { lines[++n] = $0 }
  END {
    question = 0
    for (i = 1; i <= n; ++i) {
      if (lines[i] ~ /^How much capital do you want to borrow/) question = 1
      if (lines[i] ~ /^What is the interest rate/) question = 2
      if (lines[i] ~ /^How many monthly payments/) question = 3
      if (lines[i] == "Redo from start") {
        reason = lines[i - 1] == "" ? "none" : lines[i - 1]
        print "refused " question " " reason
        exit
      }
    }
    for (i = 1; i <= n; ++i) {
      if (lines[i] ~ / in module QUENTAL  at address /) {
        message = lines[i]
        sub(/ in module QUENTAL  at address .*/, "", message)
        print "error " message
        exit
      }
    }
    payment = ""
    text = ""
    for (i = 1; i <= n; ++i) {
      if (lines[i] ~ /^Each monthly payment will be/) {
        payment = lines[i]
        sub(/^Each monthly payment will be */, "", payment)
        sub(/ *$/, "", payment)
      }
      if (lines[i] ~ /^The fraction of payment /) text = ""
      text = text " " lines[i]
    }
    count = split(text, t, " ")
    seen = 0
    for (i = 1; i <= count; ++i) {
      if (t[i] == "capital" && t[i + 1] == "is") capital = t[i + 2]
      if (t[i] == "percent." && ++seen == 2) repaid = t[i - 1]
      if (t[i] == "interest" && t[i + 1] == "paid") interest = t[i + 9]
    }
    print "facts " payment " " capital " " repaid " " interest
  }'
}

# The schedule's refusal as "refused Q REASON", as read_calculator gives the calculator's.
read_refusal() {
  awk '
  NR == 1 {
    question = $2 == "CAPITAL" ? 1 : $2 == "RATE" ? 2 : $2 == "PAYMENTS" ? 3 : 0
    reason = "?"
    if ($0 ~ /: not a number$/) reason = "none"
    if ($0 ~ /: Overflow$/) reason = "Overflow"
    if ($0 ~ /: Type mismatch$/) reason = "Type mismatch"
    if ($0 ~ /: not a whole number from 1 to 16777216$/) reason = "count"
    print "refused " question " " reason
  }' "$1"
}

run_calculator() {
  printf '%s\r%s\r%s\r%s\r' "$1" "$2" "$3" "$4" | sh -c "$calculator" 2>&1 | read_calculator
}

# The schedule's CSV record for J: "facts PAYMENT CAPITAL% REPAID% INTEREST", or nothing.
record() {
  awk -F, -v j="$2" 'NR == j + 1 { sub(/\r$/, ""); print "facts " $8 " " $2 " " $3 " " $4 }' "$1"
}

same_as_reference() {
  for format in csv json; do
    sh -c "$schedule \"\$@\"" schedule --format=$format "$@" < /dev/null > "$scratch/out" 2>&1
    echo "status $?" >> "$scratch/out"
    sh -c "$reference \"\$@\"" schedule --format=$format "$@" < /dev/null > "$scratch/expected" 2>&1
    echo "status $?" >> "$scratch/expected"
    cmp -s "$scratch/expected" "$scratch/out" || fail "$format not the reference's bytes for: $*"
  done
}

check_loan() {
  capital=$1 rate=$2 count=$3 js=$4
  shown="[$capital] [$rate] [$count]"
  checked=$((checked + 1))
  sh -c "$schedule \"\$@\"" schedule --format=csv "$capital" "$rate" "$count" \
    < /dev/null > "$scratch/csv" 2> "$scratch/errors"
  status=$?
  [ -n "$reference" ] && same_as_reference "$capital" "$rate" "$count"
  if [ $status -eq 2 ]; then
    [ -s "$scratch/csv" ] && fail "$shown: a refusal wrote on the output"
    refusal=$(read_refusal "$scratch/errors")
    answered=$(run_calculator "$capital" "$rate" "$count" 1)
    case "$refusal" in
      "refused 3 count")
        case "$answered" in refused*) fail "$shown: $refusal, calculator $answered" ;; esac ;;
      *) [ "$refusal" = "$answered" ] || fail "$shown: schedule $refusal, calculator $answered" ;;
    esac
    refusals=$((refusals + 1))
    return
  fi
  # Accepted: the calculator must take all three answers too.
  fault_at=""
  message=""
  if [ $status -eq 1 ]; then
    line=$(head -n 1 "$scratch/errors")
    message=${line#quentale-schedule: }
    case "$message" in
      *" in the monthly payment") fault_at=0; message=${message% in the monthly payment} ;;
      *" in payment "*) fault_at=${message##* in payment }; message=${message% in payment *} ;;
      *) fail "$shown: status 1 with \"$line\""; return ;;
    esac
    [ "$fault_at" -gt 0 ] && js="$js $((fault_at - 1)) $fault_at"
    rows=$(($(wc -l < "$scratch/csv") - 1))
    [ "$rows" -eq $((fault_at > 0 ? fault_at - 1 : 0)) ] ||
      fail "$shown: $rows rows before the fault at $fault_at"
  elif [ $status -ne 0 ]; then
    fail "$shown: status $status"
    return
  fi
  rows=$(($(wc -l < "$scratch/csv") - 1))
  for j in $js; do
    [ "$j" -ge 1 ] || continue
    if [ -n "$fault_at" ]; then
      [ "$fault_at" -eq 0 ] || [ "$j" -le "$fault_at" ] || continue
    else
      [ "$j" -le "$rows" ] || continue
    fi
    answered=$(run_calculator "$capital" "$rate" "$count" "$j")
    case "$answered" in refused*) fail "$shown: the calculator $answered"; continue ;; esac
    if [ -n "$fault_at" ] && { [ "$fault_at" -eq 0 ] || [ "$j" -eq "$fault_at" ]; }; then
      # The fault's J: the calculator's report has the same text, unless the fault is in
      # the payment's amounts, which the calculator does not compute.
      faults=$((faults + 1))
      case "$answered" in
        "error $message") ;;
        facts*) [ "$fault_at" -gt 0 ] || fail "$shown: no fault in the calculator's payment" ;;
        *) fail "$shown J=$j: schedule \"$message\", calculator $answered" ;;
      esac
      continue
    fi
    expected=$(record "$scratch/csv" "$j")
    [ "$answered" = "$expected" ] || fail "$shown J=$j: calculator $answered, schedule $expected"
    facts=$((facts + 1))
  done
}

while IFS=$separator read -r capital rate count js; do
  check_loan "$capital" "$rate" "$count" "$js"
done < "$scratch/cases"

# With a reference, the ends a shell sets up around the schedule ("$@"), for each format:
# standard output a full device ("full"), and its reader gone with SIGPIPE ignored ("gone";
# node ignores it itself): the same status and the same words on standard error as the
# reference's.
# The words COMMAND says on standard error, and its status, with its output set up by SCRIPT.
end_words() {
  sh -c "$2" end sh -c "$1 \"\$@\"" schedule --format="$3" 220000 8.2 360 < /dev/null 2>&1
  echo "status $?"
}

ends=0
if [ -n "$reference" ]; then
  for end in full gone; do
    case $end in
      full) script='exec "$@" >/dev/full' ;;
      gone) script='dir=$(mktemp -d) && mkfifo "$dir/fifo" && exec 4<>"$dir/fifo" 5>"$dir/fifo" &&
        exec 4<&- && rm -r "$dir" && trap "" PIPE && exec "$@" >&5 5>&-' ;;
    esac
    for format in table csv json svg; do
      said=$(end_words "$schedule" "$script" $format)
      expected=$(end_words "$reference" "$script" $format)
      [ "$said" = "$expected" ] ||
        fail "--format=$format, output $end: $said, the reference: $expected"
      ends=$((ends + 1))
    done
  done
fi

if [ $failures -ne 0 ]; then
  echo "$failures failures in $checked cases (SEED=$seed LOANS=$loans)"
  exit 1
fi
summary="schedule against calculator: $checked cases; $facts payments with the calculator's"
summary="$summary facts, $refusals refusals the calculator's, $faults faults with its message"
[ -n "$reference" ] && summary="$summary (each output the reference's, and $ends ends set up by a shell)"
echo "$summary"
exit 0
