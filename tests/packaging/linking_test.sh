#!/bin/sh
# The program as it is linked: a position-independent executable (ELF type DYN) whose
# relocations are read-only after start-up, with every symbol bound at once; linked as a
# static PIE, with no program interpreter and no shared library to load, or, linked
# dynamically, with both. And the program's own code (the functions of its namespace)
# calls the stack protector's check and, where the build fortifies, a checked libc call:
# in a static program no tool sees those calls among its imports.
#   linking_test.sh PROGRAM static|dynamic fortified|unfortified READELF OBJDUMP
#   (exit 77: skipped, no readelf or objdump)
set -u
program=$1
linking=$2
fortify=$3
readelf=$4
objdump=$5

fail() {
  echo "linking test: $program: $*" >&2
  exit 1
}

for tool in "$readelf" "$objdump"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "linking test: no $tool, skipped"; exit 77; }
done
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

# The checks the program's own functions call, one name a line ("stack_chk_fail"), through
# the PLT or directly, whatever the processor's call instruction (llvm-objdump names the
# stack protector's check by its local alias).
calls=$("$objdump" -d --no-show-raw-insn "$program" | awk '
  /^[0-9a-f]+ <.*>:$/ { own = $2 ~ /^<(_ZN8quentale|main>)/ }
  own && match($0, /<_+[a-z_]+_chk(_fail(_local)?)?(@plt)?>/) {
    name = substr($0, RSTART + 1, RLENGTH - 2)
    sub(/@plt$/, "", name); sub(/_local$/, "", name); sub(/^_+/, "", name)
    print name
  }' | sort -u)
printf '%s\n' "$calls" | grep -qx 'stack_chk_fail' || fail "no stack protector in its own code"
case $fortify in
  fortified)
    printf '%s\n' "$calls" | grep -v '^stack_chk_fail$' | grep -q . ||
      fail "no fortified libc call in its own code"
    ;;
  unfortified) ;;
  *) fail "fortify must be fortified or unfortified, not $fortify" ;;
esac
echo "linking test: $(basename "$program") is a $linking PIE, relro and now, with the stack" \
  "protector$([ "$fortify" = fortified ] && echo " and fortified calls")"
