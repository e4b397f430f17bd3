#!/usr/bin/env bash
# Builds the release preset and runs every benchmark, printing their results.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" release
export QT_QPA_PLATFORM=offscreen
shopt -s nullglob
found=0
for b in "$root"/build/release/bench/*; do
    [[ -x "$b" && -f "$b" ]] || continue
    found=1
    echo "== $(basename "$b")"
    "$b" "$@"
done
((found)) || echo "no benchmarks built"
