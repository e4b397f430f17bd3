#!/usr/bin/env bash
# Builds the fuzz targets with clang (build/fuzz) and runs them.
#   fuzz/run.sh TARGET [SECONDS]   one target, 60 seconds unless told otherwise
#   fuzz/run.sh all [SECONDS]      every target in turn for that long each
#   fuzz/run.sh build              only build
#   fuzz/run.sh merge TARGET       keep what a run found that adds coverage, in fuzz/corpus/TARGET.tar.xz
#   fuzz/run.sh minimise TARGET FILE   shrink a finding before it goes to fuzz/regressions/TARGET
# A target's kept inputs are its seed files in fuzz/corpus/<target>/, what earlier runs found in
# fuzz/corpus/<target>.tar.xz and its regressions in fuzz/regressions/<target>/. A run reads them all
# (the archive unpacked into a scratch folder) and writes what it finds to build/fuzz/corpus/<target>/,
# so the tree stays as committed; a finding is written to build/fuzz/findings/<target>/ and
# minimised there. The dictionary is used where the target has one. Extra libFuzzer flags pass
# through FUZZ_FLAGS (say FUZZ_FLAGS=-jobs=4); FUZZ_NO_BUILD=1 skips the build (several targets
# started side by side from one build).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="$root/build/fuzz"
# Every targets/<name>.cpp is a target.
mapfile -t targets < <(cd "$here/targets" && ls -- *.cpp | sed 's/\.cpp$//')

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

scratch=()
trap 'rm -rf "${scratch[@]}"' EXIT
# scratch_dir NAME: a fresh folder below build/fuzz/kept/, gone when the script ends, its own so
# that two runs of one target side by side do not share it; its path is left in $dir.
scratch_dir() {
    mkdir -p "$build/kept"
    dir="$(mktemp -d "$build/kept/$1.XXXXXX")"
    scratch+=("$dir")
}
# unpack TARGET: the target's archived inputs in a scratch folder (empty without an archive), left in $dir.
unpack() {
    scratch_dir "$1"
    if [[ -f "$here/corpus/$1.tar.xz" ]]; then tar -xJf "$here/corpus/$1.tar.xz" -C "$dir"; fi
}

# names FOLDER: its files' names, in byte order.
names() { find "$1" -maxdepth 1 -type f -printf '%P\n' | LC_ALL=C sort; }

# pack FOLDER ARCHIVE: the folder's files as one archive that depends only on their names and
# bytes (sorted names, no times, owners or modes of this machine), so the same inputs give the
# same archive and an unchanged corpus leaves no diff.
pack() {
    names "$1" |
        tar -C "$1" --create --no-recursion --verbatim-files-from --files-from=- --format=gnu \
            --mtime=@0 --owner=0 --group=0 --numeric-owner --mode=0644 |
        xz -6e -T1 -c >"$2.tmp"
    mv "$2.tmp" "$2"
}

run_one() {
    local t="$1"
    local work="$build/corpus/$t" findings="$build/findings/$t"
    mkdir -p "$work" "$findings"
    local flags=(-max_total_time="$seconds" -rss_limit_mb="${FUZZ_RSS_MB:-1024}" -timeout=25
                 -artifact_prefix="$findings/" -print_final_stats=1)
    [[ -f "$here/dict/$t.dict" ]] && flags+=(-dict="$here/dict/$t.dict")
    local seeds=()
    [[ -d "$here/corpus/$t" ]] && seeds+=("$here/corpus/$t")
    local dir
    if [[ -f "$here/corpus/$t.tar.xz" ]]; then unpack "$t" && seeds+=("$dir"); fi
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
    # fuzz/run.sh merge TARGET: adds the inputs a run found that bring coverage none of the kept
    # inputs has to the target's archive. libFuzzer's merge takes the first folder's files as the
    # coverage to beat and copies in what adds to it, so that folder starts as every kept input;
    # what it holds afterwards and did not before goes into the archive beside the earlier finds.
    local t="$1"
    [[ " ${targets[*]} " == *" $t "* ]] || usage
    local archive="$here/corpus/$t.tar.xz" dir kept pool
    unpack "$t" && kept="$dir"
    scratch_dir "$t-merge" && pool="$dir"
    [[ -d "$here/corpus/$t" ]] && find "$here/corpus/$t" -maxdepth 1 -type f -exec cp -t "$pool" {} +
    # Regressions under names no libFuzzer output has (it names its files by their SHA-1).
    if [[ -d "$here/regressions/$t" ]]; then
        local f
        for f in "$here/regressions/$t"/*; do
            [[ -f "$f" ]] && cp "$f" "$pool/regression-${f##*/}"
        done
    fi
    find "$kept" -maxdepth 1 -type f -exec cp -t "$pool" {} +
    local before="$pool.before"
    scratch+=("$before")
    names "$pool" >"$before"
    mkdir -p "$build/corpus/$t"
    "$build/bin/fuzz_$t" -merge=1 "$pool" "$build/corpus/$t"
    local added
    mapfile -t added < <(names "$pool" | LC_ALL=C comm -13 "$before" -)
    if ((${#added[@]} == 0)); then
        echo "merge: nothing new for $t; $archive unchanged"
        return
    fi
    (cd "$pool" && mv -t "$kept" -- "${added[@]}")
    pack "$kept" "$archive"
    echo "merge: ${#added[@]} new inputs for $t, $(names "$kept" | wc -l) in $archive"
}

case "$what" in
    merge) merge "${2:-}" ;;
    all) for t in "${targets[@]}"; do run_one "$t"; done ;;
    minimise) minimise "$2" "$3" ;;
    *)
        [[ " ${targets[*]} " == *" $what "* ]] || usage
        run_one "$what"
        ;;
esac
