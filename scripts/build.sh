#!/usr/bin/env bash
# Configures and builds one CMake preset: scripts/build.sh dev|test|release
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${1:-dev}"
cd "$root"
# Reproducible resource objects keep ccache hits across clean builds.
export QT_RCC_SOURCE_DATE_OVERRIDE=1
if command -v ccache >/dev/null; then export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"; fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "${PM_JOBS:-$(nproc)}"
