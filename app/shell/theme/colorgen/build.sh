#!/usr/bin/env bash
# Installs the colour-scheme generator from npm (pinned by package-lock.json) and bundles it into
# one script for Qt's JavaScript engine. Idempotent: does nothing when the bundle is up to date.
#   build.sh [OUTPUT_DIR]   (default: <repo>/.cache/npm/colorgen)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../../.." && pwd)"
out="${1:-$root/.cache/npm/colorgen}"
bundle="$out/material-color.js"
mkdir -p "$out"
# One bundler at a time (two presets may configure at once).
exec 9>"$out.lock"
flock 9
if [[ -f "$bundle" && "$bundle" -nt "$here/package-lock.json" && "$bundle" -nt "$here/entry.js" ]]; then
    exit 0
fi
command -v npm >/dev/null || { echo "colorgen: npm is missing (scripts/packages.txt: nodejs)" >&2; exit 1; }
cp "$here/package.json" "$here/package-lock.json" "$here/entry.js" "$out/"
(cd "$out" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
# Qt 6.4's engine has no globalThis; the banner provides it.
"$out/node_modules/.bin/esbuild" "$out/entry.js" --bundle --format=iife --target=es2017 --log-level=warning \
    --banner:js='var globalThis=(function(){return this})();' --outfile="$bundle.tmp"
mv "$bundle.tmp" "$bundle"
echo "colorgen: bundled $bundle"
