#!/bin/sh
# make uninstall: removes each file an install listed in its manifest (CMake's
# install_manifest.txt), then the folders of quentale's own that are left empty. The
# manifest's paths leave out DESTDIR: give the same DESTDIR as the install had.
#   [DESTDIR=ROOT] uninstall.sh MANIFEST
set -eu
manifest=$1
if [ ! -f "$manifest" ]; then
  echo "uninstall: $manifest is missing: nothing was installed from this build folder" >&2
  exit 1
fi
root=${DESTDIR:-}
# The manifest's last line has no line end.
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  file=$root$file
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f -- "$file"
    echo "removed $file"
  fi
  # The documents' folders are quentale's own; shared folders such as bin stay.
  folder=$(dirname -- "$file")
  while [ "$(basename -- "$folder")" = docs ] || [ "$(basename -- "$folder")" = quentale ]; do
    rmdir -- "$folder" 2>/dev/null || break
    folder=$(dirname -- "$folder")
  done
done <"$manifest"
rm -f -- "$manifest"
