#!/bin/sh
# Builds the page, one self-contained file that opens from disk: the program compiled with
# emscripten's em++ (its platform layer the page's, platform/web/), the terminal emulator
# (xterm.js, installed with npm ci from platform/web/package-lock.json) and the page's own
# script and style, all inlined into OUT/quentale.html.
#   build.sh OUT-FOLDER
set -eu
out=$1
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
web=$root/platform/web
mkdir -p "$out"
out=$(cd "$out" && pwd)
# A node that is not Debian's own does not see the modules emscripten's tools need.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
for tool in em++ npm node; do
  command -v $tool >/dev/null 2>&1 ||
    { echo "make web: $tool is missing (./quentale.sh web installs it)" >&2; exit 1; }
done
version=$(sed -n 's/^project(quentale VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "make web: no project version in CMakeLists.txt" >&2; exit 1; }

# The emulator, as the committed lock file pins it (again only when the lock file changed).
if ! cmp -s "$web/package-lock.json" "$out/npm/package-lock.json" 2>/dev/null ||
   [ ! -d "$out/npm/node_modules/@xterm/xterm" ]; then
  rm -rf "$out/npm"
  mkdir -p "$out/npm"
  cp "$web/package.json" "$web/package-lock.json" "$out/npm/"
  (cd "$out/npm" && npm ci --no-audit --no-fund --loglevel=error)
fi

# Every platform source but the POSIX ones that a file of platform/web replaces; the paths
# are the source root's own.
cd "$root"
sources=$(ls arithmetic/*.cpp console/*.cpp calculator/*.cpp errors/*.cpp platform/web/*.cpp)
for source in platform/*.cpp; do
  [ -f "platform/web/${source#platform/}" ] || sources="$sources $source"
done
# The project's warnings, as errors; -fexceptions, since the program's errors travel as
# C++ exceptions (without it a throw aborts). Each source is compiled on its own, side by
# side, then all are linked.
flags="-std=c++20 -Os -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror
  -fexceptions -I. -DQUENTALE_VERSION=\"$version\""
rm -rf "$out/objects"
mkdir -p "$out/objects"
export flags out
# shellcheck disable=SC2016 # expanded by the shell xargs starts
printf '%s\n' $sources | xargs -P "${JOBS:-4}" -I{} sh -c \
  'object=$(echo "$1" | tr / _); exec em++ $flags -c "$1" -o "$out/objects/$object.o"' sh {}
# Asyncify lets a wait for keys or for a timer give the browser its turn; the module is a
# factory (a fresh program for each run), started by the page, with its WebAssembly inside.
em++ -Os -fexceptions -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sMODULARIZE=1 \
  -sEXPORT_NAME=createQuentale -sINVOKE_RUN=0 -sEXPORTED_RUNTIME_METHODS=ccall \
  -sENVIRONMENT=web -sFILESYSTEM=0 -sSINGLE_FILE=1 "$out"/objects/*.o -o "$out/quentale.js"

node "$here/inline_page.js" "$web/page.html" "$out/quentale.html" \
  xterm.css="$out/npm/node_modules/@xterm/xterm/css/xterm.css" \
  xterm.js="$out/npm/node_modules/@xterm/xterm/lib/xterm.js" \
  quentale.js="$out/quentale.js" \
  page.js="$web/page.js"
echo "make web: $out/quentale.html, $(wc -c <"$out/quentale.html") bytes (goal: at most 1.5 MB)"
