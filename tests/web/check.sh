#!/bin/sh
# The page's tests in headless Chromium, then its figures beside their goals. puppeteer-core
# comes as this folder's lock file pins it (npm ci); the browser is Debian's chromium.
#   check.sh PAGE.html
set -eu
page=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cd "$(dirname "$0")"
[ -f "$page" ] || { echo "web check: $page is missing (make web)" >&2; exit 1; }
npm ci --no-audit --no-fund --loglevel=error
node page_test.js "$page"
node figures.js "$page"
