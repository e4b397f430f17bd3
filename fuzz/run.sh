#!/usr/bin/env bash
# Builds the fuzz targets with clang (build/fuzz) and runs them.
#   fuzz/run.sh TARGET [SECONDS]   one target, 60 seconds unless told otherwise
#   fuzz/run.sh all [SECONDS]      every target in turn for that long each
#   fuzz/run.sh build              only build
#   fuzz/run.sh merge TARGET       keep what a run found that adds coverage, in fuzz/corpus/TARGET
#   fuzz/run.sh minimise TARGET FILE   shrink a finding before it goes to fuzz/regressions/TARGET
# A run fuzzes a scratch copy of the target's seeds (fuzz/corpus/<target>/ stays as committed),
# with its dictionary where it has one; a finding is written to build/fuzz/findings/<target>/
# and minimised there. Extra libFuzzer flags pass through FUZZ_FLAGS (say FUZZ_FLAGS=-jobs=4);
# FUZZ_NO_BUILD=1 skips the build (several targets started side by side from one build).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="$root/build/fuzz"
targets=(envelope pem json records prefs instance backup database realtime_frames sync_reply presence_reply group_info chat_list history_reply group_members group_replies friend_replies notification_replies notification_entry)

usage() { echo "usage: fuzz/run.sh {${targets[*]}|all|build} [SECONDS]" >&2; exit 2; }
[[ $# -ge 1 ]] || usage
what="$1"
seconds="${2:-60}"

export QT_RCC_SOURCE_DATE_OVERRIDE=1
if command -v ccache >/dev/null; then export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"; fi
if [[ -z "${FUZZ_NO_BUILD:-}" ]]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
    cmake --build "$build" -j "${PM_JOBS:-4}" --target $(printf 'fuzz_%s ' "${targets[@]}")
fi
[[ "$what" == build ]] && exit 0

run_one() {
    local t="$1"
    local work="$build/corpus/$t" findings="$build/findings/$t"
    mkdir -p "$work" "$findings"
    local flags=(-max_total_time="$seconds" -rss_limit_mb="${FUZZ_RSS_MB:-1024}" -timeout=25
                 -artifact_prefix="$findings/" -print_final_stats=1)
    [[ -f "$here/dict/$t.dict" ]] && flags+=(-dict="$here/dict/$t.dict")
    local seeds=("$here/corpus/$t")
    [[ -d "$here/regressions/$t" ]] && seeds+=("$here/regressions/$t")
    echo "fuzz: $t for ${seconds}s (corpus $work, findings $findings)"
    # shellcheck disable=SC2086
    "$build/bin/fuzz_$t" "${flags[@]}" ${FUZZ_FLAGS:-} "$work" "${seeds[@]}"
}

minimise() {
    # fuzz/run.sh minimise TARGET CRASH-FILE: the smallest input that still fails, beside it.
    "$build/bin/fuzz_$1" -minimize_crash=1 -max_total_time=120 -exact_artifact_path="$2.min" "$2"
}

merge() {
    # fuzz/run.sh merge TARGET: adds the inputs a run found that bring new coverage to the kept seeds.
    "$build/bin/fuzz_$1" -merge=1 "$here/corpus/$1" "$build/corpus/$1"
}

case "$what" in
    merge) merge "$2" ;;
    all) for t in "${targets[@]}"; do run_one "$t"; done ;;
    minimise) minimise "$2" "$3" ;;
    *)
        [[ " ${targets[*]} " == *" $what "* ]] || usage
        run_one "$what"
        ;;
esac
