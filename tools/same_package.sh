#!/bin/sh
# A part of make test: packs the current commit with make package in two fresh clones, at
# two different paths, a second or more apart and under two umasks, and compares the two
# .deb files byte for byte, since one commit must give one package. When they differ it
# shows what does: the archive's member headers, the listings of the control and data
# parts with modes, owners and times, and the unpacked files whose bytes differ.
#   same_package.sh [MAKE]   MAKE runs make package (make); skipped where git or dpkg-deb
#                            is missing, or the source is not a git checkout
set -u
make=${1:-make}
root=$(cd "$(dirname "$0")/.." && pwd)
# The time must come from the commit, not from a caller that fixed it already.
unset SOURCE_DATE_EPOCH

skip() {
  echo "same package: $*; skipped"
  echo "0 passed, 0 failed, 1 skipped"
  exit 0
}
fail() {
  echo "same package: $*" >&2
  exit 1
}

command -v git >/dev/null 2>&1 || skip "no git"
command -v dpkg-deb >/dev/null 2>&1 || skip "no dpkg-deb"
[ -e "$root/.git" ] || skip "the source is not a git checkout"
commit=$(git -C "$root" rev-parse --verify --quiet HEAD) || fail "no commit checked out"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/same-package.XXXXXX") || fail "no scratch folder"
trap 'rm -rf "$scratch"' EXIT
trap 'exit 130' HUP INT TERM

# pack FOLDER: the commit cloned into FOLDER and packed there; prints the .deb's path.
pack() {
  mkdir -p "$(dirname "$1")"
  git clone --quiet --no-checkout "$root" "$1" >"$1.log" 2>&1 &&
    git -C "$1" checkout --quiet --detach "$commit" >>"$1.log" 2>&1 &&
    (cd "$1" && "$make" package) >>"$1.log" 2>&1 ||
    { tail -n 60 "$1.log" >&2; fail "make package failed in $1"; }
  set -- "$1"/build-package/*.deb
  [ $# -eq 1 ] && [ -f "$1" ] || fail "expected one .deb, found: $*"
  echo "$1"
}

# The ar archive's member headers as they are, one line each: name, time, owner, group,
# mode and size.
members() {
  offset=8
  size=$(wc -c <"$1")
  while [ "$offset" -lt "$size" ]; do
    header=$(dd if="$1" bs=1 skip="$offset" count=60 2>/dev/null)
    echo "$header"
    length=$(echo "$header" | cut -c49-58 | tr -d ' ')
    case $length in '' | *[!0-9]*) return ;; esac  # not a member header: the rest is garbled
    offset=$((offset + 60 + length + length % 2))
  done
}

listing() {
  echo "== members"
  members "$1"
  echo "== control"
  dpkg-deb --ctrl-tarfile "$1" | tar -tv --full-time
  echo "== data"
  dpkg-deb --fsys-tarfile "$1" | tar -tv --full-time
}

first=$(pack "$scratch/first/quentale") || exit 1
sleep 1
second=$(umask 077 && pack "$scratch/a/second/clone/further/down/quentale") || exit 1
if cmp -s "$first" "$second"; then
  echo "same package: $(basename "$first") of $commit, $(wc -c <"$first") bytes, the same" \
    "from both clones"
  exit 0
fi
echo "same package: the two packages of $commit differ" >&2
listing "$first" >"$scratch/first.list" 2>&1
listing "$second" >"$scratch/second.list" 2>&1
diff -u "$scratch/first.list" "$scratch/second.list" >&2
dpkg-deb -R "$first" "$scratch/first.tree" && dpkg-deb -R "$second" "$scratch/second.tree" &&
  diff -r "$scratch/first.tree" "$scratch/second.tree" >&2
exit 1
