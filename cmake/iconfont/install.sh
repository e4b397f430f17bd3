#!/usr/bin/env bash
# Installs the Material Icons font from npm (pinned by package-lock.json) and keeps the one file the
# client bundles, with its licence. Idempotent: does nothing (and reaches no network) when the font
# is already there and newer than the pin.
#   install.sh [OUTPUT_DIR]   (default: <repo>/.cache/npm/iconfont)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="${1:-$root/.cache/npm/iconfont}"
font="$out/MaterialIcons-Regular.woff"
mkdir -p "$out"
exec 9>"$out.lock"
flock 9
if [[ -f "$font" && "$font" -nt "$here/package-lock.json" ]]; then
    exit 0
fi
command -v npm >/dev/null || { echo "iconfont: npm is missing (scripts/packages.txt)" >&2; exit 1; }
cp "$here/package.json" "$here/package-lock.json" "$out/"
(cd "$out" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
# WOFF 1.0 (zlib) rather than WOFF2: the client reads the font's tables itself.
cp "$out/node_modules/material-icons/LICENSE" "$out/LICENSE"
cp "$out/node_modules/material-icons/iconfont/material-icons.woff" "$font.tmp"
mv "$font.tmp" "$font"
echo "iconfont: installed $font"
