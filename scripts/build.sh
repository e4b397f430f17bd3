#!/usr/bin/env bash
# Configures and builds one CMake preset: scripts/build.sh dev|test|release
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${1:-dev}"
cd "$root"
# Reproducible resource objects keep ccache hits across clean builds.
export QT_RCC_SOURCE_DATE_OVERRIDE=1
if command -v ccache >/dev/null; then
    export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
    # ccache hits with precompiled headers: it may not hash a header newer than the compile, nor
    # the macros and time stamps the precompiled header carries.
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
fi
cmake --preset "$preset" >/dev/null
# A file newly picked up by the source globs can leave AUTOMOC's stamp looking current; drop stale stamps.
bindir="$root/build/$preset"
while IFS= read -r info; do
    autodir="$(dirname "$info")"                     # <target dir>/CMakeFiles/<target>_autogen.dir
    name="$(basename "$autodir" .dir)"
    stamp="$(dirname "$(dirname "$autodir")")/$name/timestamp"
    if [[ -f "$stamp" && "$info" -nt "$stamp" ]]; then rm -f "$stamp"; fi
done < <(find "$bindir" -path '*_autogen.dir/AutogenInfo.json' 2>/dev/null)
cmake --build --preset "$preset" -j "${PM_JOBS:-$(nproc)}"
