#!/bin/sh
# Packs a build into its .deb in a scratch folder, unpacks it there and runs the piped
# example with the unpacked calculator, which must end with the interest line and status 0,
# and the example's schedule, whose twelfth record must hold the same digits.
# The package must hold what Debian's tools ask of one (lintian, where it is installed),
# depend on what the program links, and `make install` must put a stripped program and
# the documents in place, and `make uninstall` take them away again.
#   package_test.sh CPACK BUILD_DIR FALLBACK_DEPENDS   (exit 77: skipped, no dpkg-deb)
set -u
cpack=$1
build=$2
fallback_depends=$3
source=$(cd "$(dirname "$0")/../.." && pwd)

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

for field in Package Version Architecture Maintainer Section Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "control field $field is empty"
done
[ "$(dpkg-deb -f "$deb" Package)" = quentale ] || fail "the package is not named quentale"

dpkg-deb -x "$deb" "$scratch/root" || fail "dpkg-deb -x failed"
root=$scratch/root/usr
for program in quentale quentale-schedule; do
  [ -x "$root/bin/$program" ] || fail "usr/bin/$program is missing"
done

# The documents where Debian looks for them; the README's picture beside it, as it links it.
doc=$root/share/doc/quentale
for file in share/man/man1/quentale.1.gz share/man/man1/quentale-schedule.1.gz \
  share/doc/quentale/README.md \
  share/doc/quentale/docs/screen.svg share/doc/quentale/copyright \
  share/doc/quentale/changelog.gz; do
  [ -s "$root/$file" ] || fail "usr/$file is missing"
done
# gzip -9n: no name (flag byte 0), no time (four zero bytes) and the slowest compression
# (extra-flags byte 2) in the header.
for file in "$root/share/man/man1/quentale.1.gz" "$root/share/man/man1/quentale-schedule.1.gz" \
  "$doc/changelog.gz"; do
  header=$(od -An -tu1 -N9 "$file" | tr -s ' ' | sed 's/^ //')
  [ "$header" = "31 139 8 0 0 0 0 0 2" ] || fail "$file is not compressed with gzip -9n: $header"
done
for page in quentale.1 quentale-schedule.1; do
  gzip -dc "$root/share/man/man1/$page.gz" | cmp -s - "$source/docs/$page" ||
    fail "the packed manual page is not docs/$page"
done
# The copyright file holds the holder and every line of the licence.
grep -q '^Copyright: .*The quentale authors$' "$doc/copyright" || fail "copyright: no holder"
sed -n '/^Permission/,$p' "$source/LICENSE" | sed 's/^$/./; s/^/ /' >"$scratch/license"
sed -n '/^ Permission/,$p' "$doc/copyright" | cmp -s - "$scratch/license" ||
  fail "the copyright file does not hold the text of LICENSE"
version=$(dpkg-deb -f "$deb" Version)
gzip -dc "$doc/changelog.gz" | head -n 1 | grep -q "^quentale ($version) " ||
  fail "the changelog's newest entry is not version $version"

# The package depends on the shared libraries the programs link, as dpkg-shlibdeps finds
# them: none for programs linked statically, whose package then has no Depends. Without
# dpkg-shlibdeps the package depends on a fixed list: it must name the libraries the tool
# finds for these programs, each at least at the version found (an optimised build can
# need a later one than this build does).
depends=$(dpkg-deb -f "$deb" Depends)
if command -v dpkg-shlibdeps >/dev/null 2>&1; then
  mkdir -p "$scratch/shlibdeps/debian"
  : >"$scratch/shlibdeps/debian/control"
  found=$(cd "$scratch/shlibdeps" &&
    dpkg-shlibdeps -O "$root/bin/quentale" "$root/bin/quentale-schedule" 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')
  if [ -z "$found" ] && readelf -dW "$root/bin/quentale" | grep -q '(NEEDED)'; then
    fail "dpkg-shlibdeps found no dependencies of a program that needs shared libraries"
  fi
  # One "name version" line per library, sorted by name.
  as_lines() { printf '%s\n' "$1" | tr ',' '\n' | sed 's/^ *//; s/ *(>= */ /; s/)$//' | sort; }
  as_lines "$found" >"$scratch/found"
  as_lines "$fallback_depends" >"$scratch/fallback"
  as_lines "$depends" >"$scratch/depends"
  [ "$(cut -d' ' -f1 "$scratch/depends")" = "$(cut -d' ' -f1 "$scratch/found")" ] ||
    fail "the package's Depends \"$depends\" names other libraries than \"$found\""
  [ "$(cut -d' ' -f1 "$scratch/found")" = "$(cut -d' ' -f1 "$scratch/fallback")" ] ||
    fail "the fallback Depends \"$fallback_depends\" names other libraries than \"$found\""
  paste -d' ' "$scratch/found" "$scratch/fallback" | while read -r name needed _ given; do
    dpkg --compare-versions "${given:-0}" ge "${needed:-0}" ||
      fail "the fallback Depends has $name $given, the program needs $needed"
  done || exit 1
else
  [ "$depends" = "$fallback_depends" ] ||
    fail "the package's Depends \"$depends\" is not the fallback \"$fallback_depends\""
fi

if command -v lintian >/dev/null 2>&1; then
  lintian -I "$deb" >"$scratch/lintian" 2>&1
  # Errors, warnings, the hardening notes and overrides that no longer match a tag;
  # "running with root privileges" is no tag.
  tags='^(E|W): |^I: [^ ]+ (hardening-|mismatched-override|unused-override)'
  if grep -E "$tags" "$scratch/lintian" >&2; then
    fail "lintian reports the tags above"
  fi
else
  echo "package test: lintian is not installed; the package was not linted"
fi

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
record=$("$root/bin/quentale-schedule" --format=csv 220000 8.2 360 | sed -n 13p)
[ "$record" = "$(printf '12,9.285445,.8027795,17974.6,152.7511,1492.309,218233.9,1645.06\r')" ] ||
  fail "the unpacked schedule's twelfth record is \"$record\""

# make install's tree (cmake --install --strip) under a scratch DESTDIR, with its own
# manifest so that the build folder's record of a real install stays as it is; then the
# uninstall make uninstall does, which must leave nothing behind.
dest=$scratch/dest
DESTDIR=$dest cmake -DCMAKE_INSTALL_PREFIX=/usr/local -DCMAKE_INSTALL_DO_STRIP=1 \
  -DCMAKE_INSTALL_COMPONENT=Unspecified -P "$build/cmake_install.cmake" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
manifest=$build/install_manifest_Unspecified.txt
installed=$dest/usr/local
for program in quentale quentale-schedule; do
  [ -x "$installed/bin/$program" ] || fail "install: bin/$program is missing"
  readelf -S "$installed/bin/$program" | grep -q '\.symtab' &&
    fail "install: bin/$program is not stripped"
done
[ -s "$installed/share/doc/quentale/docs/screen.svg" ] || fail "install: the README's picture is missing"
for page in quentale.1.gz quentale-schedule.1.gz; do
  [ -s "$installed/share/man/man1/$page" ] || fail "install: the manual page $page is missing"
done
DESTDIR=$dest sh "$source/cmake/uninstall.sh" "$manifest" >"$scratch/uninstall.log" 2>&1 ||
  { cat "$scratch/uninstall.log" >&2; fail "uninstall failed"; }
left=$(find "$dest" -type f; find "$dest" -depth -type d -name quentale)
[ -z "$left" ] || fail "uninstall left: $left"

echo "package test: $(basename "$deb") is complete, lints clean and runs the piped example" \
  "and the schedule;" \
  "install and uninstall leave nothing behind"
