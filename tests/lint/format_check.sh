#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it (.clang-format at the root).
# Reformat everything: git ls-files -z app runner tests bench fuzz | grep -zE '\.(cpp|h)$' | xargs -0 clang-format -i
set -u
root="${1:-.}"
cd "$root" || exit 2
command -v clang-format >/dev/null || { echo "clang-format not found"; exit 2; }
mapfile -d '' files < <(git ls-files -z app runner tests bench fuzz | grep -zE '\.(cpp|h)$')
if ((${#files[@]} == 0)); then
    echo "no C++ files found below $root"
    exit 2
fi
# --dry-run -Werror reports each file that would change, with the first differing place.
out=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 20 clang-format --style=file --dry-run -Werror 2>&1)
if [[ -n "$out" ]]; then
    listed=$(echo "$out" | sed -nE 's/^([^ :]+):[0-9]+:[0-9]+: error: .*/not formatted: \1/p' | sort -u)
    # Anything else clang-format said (a file it could not read, a bad .clang-format) is shown as it came.
    [[ -n "$listed" ]] && echo "$listed" || echo "$out" | head -20
    echo "run: git ls-files -z app runner tests bench fuzz | grep -zE '\\.(cpp|h)\$' | xargs -0 clang-format -i"
    exit 1
fi
echo "clang-format check passed (${#files[@]} files)"
