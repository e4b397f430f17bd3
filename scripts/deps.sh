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
npm_assets() {
    # Script and font assets from the npm registry, each installed by its own idempotent step.
    "$here/../app/shell/theme/colorgen/build.sh"
    "$here/../cmake/iconfont/install.sh"
}
if ((${#missing[@]} == 0)); then
    echo "deps: all ${#wanted[@]} packages present"
    npm_assets
    exit 0
fi
echo "deps: installing ${#missing[@]} missing packages: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
npm_assets
