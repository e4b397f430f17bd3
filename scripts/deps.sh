#!/usr/bin/env bash
# Installs the Debian packages in scripts/packages.txt that are missing. Makes no network call
# when everything is there already.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# A line is "package" or "package cmd:NAME": the second form is satisfied by any NAME on PATH
# (npm, say, may come with the machine's own Node.js rather than Debian's package).
mapfile -t lines < <(grep -v '^\s*#' "$here/packages.txt" | sed 's/\s*#.*//' | awk 'NF{print $1, $2}')
wanted=()
missing=()
for line in "${lines[@]}"; do
    read -r pkg cond <<<"$line"
    wanted+=("$pkg")
    if [[ "$cond" == cmd:* ]] && command -v "${cond#cmd:}" >/dev/null 2>&1; then continue; fi
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null || true)
    [[ "$status" == ii* ]] || missing+=("$pkg")
done
gst_webrtc_headers() {
    # The webrtc headers alone: the Debian -dev package depends on OpenCV and hundreds of MB with it.
    # Unpacked below .cache/gst-webrtc/, where CMake looks; the runtime library comes with plugins-bad.
    local dest="$here/../.cache/gst-webrtc"
    [[ -f "$dest/usr/include/gstreamer-1.0/gst/webrtc/webrtc.h" ]] && return 0
    local tmp
    tmp=$(mktemp -d)
    chmod 755 "$tmp" # apt downloads as _apt
    (cd "$tmp" && apt-get download -qq libgstreamer-plugins-bad1.0-dev)
    mkdir -p "$dest"
    dpkg-deb -x "$tmp"/libgstreamer-plugins-bad1.0-dev_*.deb "$dest"
    rm -rf "$tmp"
}
npm_assets() {
    # Script and font assets from the npm registry, each installed by its own idempotent step.
    "$here/../app/shell/theme/colorgen/build.sh"
    "$here/../cmake/iconfont/install.sh"
    "$here/../app/services/markdown/jsbundle/build.sh"
}
if ((${#missing[@]} == 0)); then
    echo "deps: all ${#wanted[@]} packages present"
    gst_webrtc_headers
    npm_assets
    exit 0
fi
echo "deps: installing ${#missing[@]} missing packages: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
gst_webrtc_headers
npm_assets
