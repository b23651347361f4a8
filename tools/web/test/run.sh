#!/usr/bin/env bash
# The browser test of the web build:
#
#   tools/web/test/run.sh SITE_DIR      (SHOTS=DIR keeps its screenshots)
#
# playwright-core comes from npm without a browser of its own; it drives
# Debian's chromium (tools/web/setup.sh installs it).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
web=$(cd "$here/.." && pwd)
site=$(cd "${1:?usage: $0 SITE_DIR}" && pwd)
[[ -x ${CHROMIUM:-/usr/bin/chromium} ]] || { echo "no chromium at ${CHROMIUM:-/usr/bin/chromium} (run tools/web/setup.sh)" >&2; exit 1; }

export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
# package.json pins the exact version; installed again only when it changes.
if [[ ! -f $web/node_modules/.installed || $web/package.json -nt $web/node_modules/.installed ]]; then
  (cd "$web" && npm install --no-package-lock --no-audit --no-fund --loglevel=error)
  touch "$web/node_modules/.installed"
fi

node --test "$here/png_check_test.mjs"
shots=()
[[ -n ${SHOTS:-} ]] && shots=(--shots "$SHOTS")
node "$here/browser_test.mjs" "$site" "${shots[@]}"
