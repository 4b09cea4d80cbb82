#!/bin/sh
# Packs a build into its .deb in a scratch folder, unpacks it there and runs the piped
# example with the unpacked program: the run must end with the interest line and status 0.
#   package_test.sh CPACK BUILD_DIR      (exit 77: skipped, dpkg-deb is missing)
set -u
cpack=$1
build=$2

fail() {
  echo "package test: $*" >&2
  exit 1
}

command -v dpkg-deb >/dev/null 2>&1 || { echo "package test: no dpkg-deb, skipped"; exit 77; }
scratch=$(mktemp -d) || fail "no scratch folder"
trap 'rm -rf "$scratch"' EXIT

# The package goes to the scratch folder, CPack's staging tree with it: the build folder
# is only read.
"$cpack" --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
set -- "$scratch"/out/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one .deb, found: $*"
deb=$1

for field in Package Version Architecture Maintainer Section Depends Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "control field $field is empty"
done
[ "$(dpkg-deb -f "$deb" Package)" = quentale ] || fail "the package is not named quentale"

dpkg-deb -x "$deb" "$scratch/root" || fail "dpkg-deb -x failed"
root=$scratch/root/usr
[ -x "$root/bin/quentale" ] || fail "usr/bin/quentale is missing"
[ -s "$root/share/man/man1/quentale.1" ] || fail "usr/share/man/man1/quentale.1 is missing"
[ -s "$root/share/doc/quentale/README.md" ] || fail "usr/share/doc/quentale/README.md is missing"

printf '220000\n8.2\n360\n12\n' >"$scratch/answers"
"$root/bin/quentale" <"$scratch/answers" >"$scratch/output"
status=$?
[ "$status" -eq 0 ] || fail "the unpacked program ended with status $status"
# The last line of a piped run, with its CR LF; the blank behind the number is the print
# statement's own.
printf 'The total interest paid by the time of payment  12  is  17974.6 \r\n' >"$scratch/last"
tail -n 1 "$scratch/output" | cmp -s - "$scratch/last" || {
  tail -n 3 "$scratch/output" >&2
  fail "the piped example does not end with the interest line"
}
echo "package test: $(basename "$deb") unpacks and runs the piped example"
