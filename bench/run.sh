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
# Start-up against a bare Qt Quick window: about 16 minutes for its 7 interleaved rounds.
echo "== startup"
"$root/bench/startup/startup.py" --client "$root/build/release/bin/pellmar_client" \
    --bare "$root/build/release/bench/startup/startup_bare"
