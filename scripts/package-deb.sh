#!/usr/bin/env bash
# Builds the Debian package of the release build: installs what is missing, builds what the install
# holds (the program, its library, the QML modules and the icons) and runs cpack.
#   scripts/package-deb.sh          -> build/package/pellmar-client_<version>_<arch>.deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/deps.sh"
export QT_RCC_SOURCE_DATE_OVERRIDE=1
if command -v ccache >/dev/null; then export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"; fi
cmake --preset release >/dev/null
cmake --build --preset release --target pm_installed_parts -j "${PM_JOBS:-$(nproc)}"
out="$root/build/package"
rm -rf "$out"
cpack -G DEB --config "$root/build/release/CPackConfig.cmake" -B "$out"
rm -rf "$out/_CPack_Packages"
ls "$out"/*.deb
