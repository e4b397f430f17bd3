#!/usr/bin/env bash
# Installs highlight.js and MathJax from npm (pinned by package-lock.json) and bundles each into one
# script for Qt's JavaScript engine. Idempotent: does nothing when the bundles are up to date.
#   build.sh [OUTPUT_DIR]   (default: <repo>/.cache/npm/markdown)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../../.." && pwd)"
out="${1:-$root/.cache/npm/markdown}"
mkdir -p "$out"
# One bundler at a time (two presets may configure at once).
exec 9>"$out.lock"
flock 9
newest() { for f in "$@"; do [[ -f "$out/$f" && "$out/$f" -nt "$here/package-lock.json" && "$out/$f" -nt "$here/build.sh" ]] || return 1; done; }
if newest highlight.js mathjax.js a11y-dark.css a11y-light.css && [[ "$out/highlight.js" -nt "$here/highlight-entry.js" && "$out/mathjax.js" -nt "$here/mathjax-entry.js" ]]; then
    exit 0
fi
command -v npm >/dev/null || { echo "markdown engines: npm is missing (scripts/packages.txt: nodejs)" >&2; exit 1; }
cp "$here/package.json" "$here/package-lock.json" "$here/highlight-entry.js" "$here/mathjax-entry.js" "$out/"
(cd "$out" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
bundle() {
    # Qt 6.4's engine has no globalThis; the banner provides it.
    "$out/node_modules/.bin/esbuild" "$out/$1" --bundle --format=iife --target=es2017 --log-level=warning \
        --banner:js='var globalThis=(function(){return this})();' --outfile="$out/$2.tmp"
}
bundle highlight-entry.js highlight.js
# Qt 6.4's engine reads `__proto__: null` in an object literal as an own property named so.
sed -E -i 's/__proto__: ?null,?//g' "$out/highlight.js.tmp"
bundle mathjax-entry.js mathjax.js
cp "$out/node_modules/highlight.js/styles/a11y-dark.css" "$out/a11y-dark.css"
cp "$out/node_modules/highlight.js/styles/a11y-light.css" "$out/a11y-light.css"
mv "$out/highlight.js.tmp" "$out/highlight.js"
mv "$out/mathjax.js.tmp" "$out/mathjax.js"
echo "markdown engines: bundled into $out"
