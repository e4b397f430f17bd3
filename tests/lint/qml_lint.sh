#!/usr/bin/env bash
# Runs qmllint (settings: .qmllint.ini at the root) over every QML file of the app against the built
# module, and fails on any warning but the known false positives of Qt 6.4 (qmllint_false_positives.txt).
# usage: qml_lint.sh SOURCE_DIR QML_IMPORT_DIR [QMLLINT]
set -u
root="${1:?source dir}"
imports="${2:?qml import dir (qml/ in the build)}"
qmllint="${3:-/usr/lib/qt6/bin/qmllint}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[[ -x "$qmllint" ]] || { echo "qmllint not found at $qmllint"; exit 2; }
[[ -f "$imports/Pellmar/qmldir" ]] || { echo "no built Pellmar module below $imports"; exit 2; }
cd "$root" || exit 2
mapfile -t files < <(find app -name '*.qml' -not -path '*/colorgen/*' | sort)
((${#files[@]} > 0)) || { echo "no QML files below $root/app"; exit 2; }
known=$(grep -vE '^\s*(#|$)' "$here/qmllint_false_positives.txt")

out=$("$qmllint" -I "$imports" "${files[@]}" 2>&1)
rc=$?
# A finding is a "Warning:" or "Error:" line; the source line and caret under it belong to it.
findings=$(printf '%s\n' "$out" | grep -E '^(Warning|Error): ' | grep -vE -f <(printf '%s\n' "$known") || true)
if [[ -n "$findings" ]]; then
    echo "qmllint findings (fix them; a Qt 6.4 false positive goes to tests/lint/qmllint_false_positives.txt):"
    printf '%s\n' "$findings"
    exit 1
fi
if ((rc != 0)) && ! printf '%s\n' "$out" | grep -qE '^(Warning|Error): '; then
    echo "qmllint failed without a finding (exit $rc):"
    printf '%s\n' "$out" | head -20
    exit 1
fi
echo "qmllint passed (${#files[@]} files)"
