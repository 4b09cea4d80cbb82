#!/bin/sh
# A manual page: mandoc -Tlint and groff -ww find nothing to report, no rendered line is
# wider than 80 columns (nor 80 bytes in UTF-8) at a width of 80, and its example shows
# what the program writes: the calculator's piped example for its answers or, with
# arguments, lines the program writes when started with them.
#   manual_page_test.sh PAGE PROGRAM [ARGUMENT...]
#   (exit 77: skipped, mandoc or groff is missing)
set -u
page=$1
program=$2
shift 2
failed=0

fail() {
  echo "manual page test: $*" >&2
  failed=1
}

for tool in mandoc groff; do
  command -v "$tool" >/dev/null 2>&1 || { echo "manual page test: no $tool, skipped"; exit 77; }
done
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT

mandoc -Tlint "$page" >"$scratch/mandoc" 2>&1
[ -s "$scratch/mandoc" ] && { cat "$scratch/mandoc" >&2; fail "mandoc -Tlint reports the lines above"; }
groff -ww -z -man "$page" >"$scratch/groff" 2>&1
[ -s "$scratch/groff" ] && { cat "$scratch/groff" >&2; fail "groff -ww reports the lines above"; }

# man with MANWIDTH=80 sets groff's line length to 78, and mandoc's width 80 is its whole
# line. awk counts bytes here: in ASCII they are the columns, and man's UTF-8 page must
# fit in 80 bytes too, for tools that count so.
export LC_ALL=C
for renderer in "groff -man -Tascii -rLL=78n -P-cbou" "groff -man -Tutf8 -rLL=78n -P-cbou" \
  "mandoc -Tascii -Owidth=80"; do
  # shellcheck disable=SC2086 # the renderer's words
  $renderer "$page" 2>/dev/null | sed 's/.\x08//g' >"$scratch/rendered"
  [ -s "$scratch/rendered" ] || fail "$renderer wrote nothing"
  awk -v renderer="$renderer" 'length > 80 { print renderer ": " length ": " $0; wide = 1 }
    END { exit wide }' "$scratch/rendered" >&2 || fail "lines wider than 80 with $renderer"
done

# The example: the lines it shows (a line of two leading blanks goes on the line before it),
# each a line the program writes, for the piped answers or for the arguments.
if [ $# -eq 0 ]; then
  printf '220000\n8.2\n360\n12\n' | "$program"
else
  "$program" "$@" </dev/null
fi | tr -d '\r' | sed 's/ *$//' >"$scratch/output"
awk '/^\.RS 2$/ { getline; if ($0 == ".EX") shown = 1; next }
  shown && /^\.EE$/ { if (line != "") print line; exit }
  shown {
    gsub(/\\\(aq/, "\047"); gsub(/\\-/, "-")
    if (substr($0, 1, 2) == "  " && substr($0, 3, 1) != " ") line = line " " substr($0, 3)
    else { if (started) print line; line = $0 }
    started = 1
  }' "$page" | sed 's/ *$//' >"$scratch/example"
[ "$(wc -l <"$scratch/example")" -ge 4 ] || fail "the example was not found in $page"
while IFS= read -r line; do
  grep -qxF -- "$line" "$scratch/output" || fail "the program writes no line \"$line\""
done <"$scratch/example"

[ "$failed" -eq 0 ] || exit 1
echo "manual page test: lint clean, 80 columns, the example as the program writes it"
