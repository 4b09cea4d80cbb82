#!/bin/sh
# The program as it is linked: a position-independent executable (ELF type DYN) whose
# relocations are read-only after start-up, with every symbol bound at once; and, linked
# as a static PIE, with no program interpreter and no shared library to load, or, linked
# dynamically, with both.
#   linking_test.sh PROGRAM static|dynamic [READELF]   (exit 77: skipped, no readelf)
set -u
program=$1
linking=$2
readelf=${3:-readelf}

fail() {
  echo "linking test: $program: $*" >&2
  exit 1
}

command -v "$readelf" >/dev/null 2>&1 || { echo "linking test: no $readelf, skipped"; exit 77; }
header=$("$readelf" -hW "$program") || fail "readelf cannot read it"
segments=$("$readelf" -lW "$program") || fail "readelf cannot read its segments"
dynamic=$("$readelf" -dW "$program") || fail "readelf cannot read its dynamic section"

printf '%s\n' "$header" | grep -Eq '^ *Type: +DYN ' || fail "not position-independent"
printf '%s\n' "$segments" | grep -q ' GNU_RELRO ' || fail "no read-only relocations (relro)"
printf '%s\n' "$dynamic" | grep -Eq '\((FLAGS|FLAGS_1)\) +.*\b(BIND_NOW|NOW)\b' ||
  fail "symbols are not bound at once (now)"
interpreter=$(printf '%s\n' "$segments" | grep -c ' INTERP ')
libraries=$(printf '%s\n' "$dynamic" | grep -c '(NEEDED)')
case $linking in
  static)
    [ "$interpreter" -eq 0 ] || fail "a static PIE, yet it names a program interpreter"
    [ "$libraries" -eq 0 ] || fail "a static PIE, yet it needs $libraries shared libraries"
    ;;
  dynamic)
    [ "$interpreter" -eq 1 ] && [ "$libraries" -gt 0 ] ||
      fail "linked dynamically, yet it has no program interpreter or no shared library"
    ;;
  *) fail "the linking must be static or dynamic, not $linking" ;;
esac
echo "linking test: $(basename "$program") is a $linking PIE, relro and now"
