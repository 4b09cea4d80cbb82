#!/bin/sh
# Compiles the program with emscripten's em++ for node (-sNODERAWFS=1, the streams are the
# process's own) and runs the answers of tools/same_bytes.sh through it and through the
# native build, byte for byte; then many random dialogues through both (differential.js).
#   check.sh NATIVE-BUILD-FOLDER WASM-BUILD-FOLDER
set -eu
native=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
mkdir -p "$out"
# A node that is not Debian's own does not see the modules emscripten's tools need.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# The version, from the one place that holds it.
version=$(sed -n 's/^project(quentale VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "wasm check: no project version in CMakeLists.txt" >&2; exit 1; }
# The project's warnings, as errors (a 32-bit size_t finds narrowings a 64-bit one hides).
em++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror \
  -fexceptions -I"$root" \
  -DQUENTALE_VERSION="\"$version\"" \
  -sNODERAWFS=1 -sSINGLE_FILE=1 --js-library "$here/node_streams.js" \
  "$root"/arithmetic/*.cpp "$root"/console/*.cpp "$root"/calculator/*.cpp \
  "$root"/errors/*.cpp "$root"/platform/*.cpp -o "$out/quentale.js"
sh "$root/tools/same_bytes.sh" "$native/quentale" "node $out/quentale.js"
node "$here/differential.js" "$native/quentale" "$out/quentale.js"
