#!/usr/bin/env bash
# Writes the database target's seeds: a database the store itself made (by importing the backup
# seed through the backup target), the same file as the older shared database, the same file
# stepped back to each older schema version, and damaged copies. Needs fuzz/run.sh build first.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$here/../build/fuzz/bin"
out="$here/corpus/database"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
seed="$(grep -l '"room-1"' "$here"/corpus/backup/* | head -1 || true)" # head ends the list early
PM_FUZZ_KEEP_DB="$work/v4.sqlite3" "$bin/fuzz_backup" -runs=1 "$seed" >/dev/null 2>&1
[[ -s "$work/v4.sqlite3" ]] || { echo "make-db-seeds: the store made no database" >&2; exit 1; }
with_prefix() { { printf "$1"; cat "$2"; } >"$out/$3"; }
with_prefix '\x00' "$work/v4.sqlite3" own-v4
with_prefix '\x01' "$work/v4.sqlite3" shared-v4
for v in 1 2 3; do
    cp "$work/v4.sqlite3" "$work/v$v.sqlite3"
    if [[ $v == 1 ]]; then
        sqlite3 "$work/v1.sqlite3" "DROP TRIGGER message_search_ai; DROP TRIGGER message_search_ad; DROP TRIGGER message_search_au; DROP TABLE message_search_fts; DROP TABLE message_search; DELETE FROM metadata; PRAGMA user_version = 1;"
    else
        sqlite3 "$work/v$v.sqlite3" "PRAGMA user_version = $v;"
    fi
    with_prefix '\x00' "$work/v$v.sqlite3" "own-v$v"
done
sqlite3 "$work/v4.sqlite3" .tables >/dev/null
head -c 4096 "$work/v4.sqlite3" >"$work/cut.sqlite3"
with_prefix '\x00' "$work/cut.sqlite3" own-truncated
# More databases the store made, from other backups of several rooms and messages: each as the
# account's own file and as the older shared one, and half of it as a cut write leaves it.
n=0
for backup in $(grep -l '"messages"' "$here"/corpus/backup/* | xargs ls -S | head -80 || true); do
    ((n < 16)) || break
    rm -f "$work/more.sqlite3"
    PM_FUZZ_KEEP_DB="$work/more.sqlite3" "$bin/fuzz_backup" -runs=1 "$backup" >/dev/null 2>&1 || true
    [[ -s "$work/more.sqlite3" ]] || continue
    rows=$(sqlite3 "$work/more.sqlite3" "SELECT count(*) FROM messages" 2>/dev/null || echo 0)
    ((rows > 0)) || continue
    name="backup-$(basename "$backup")"
    with_prefix '\x00' "$work/more.sqlite3" "own-$name"
    with_prefix '\x01' "$work/more.sqlite3" "shared-$name"
    head -c $(($(stat -c %s "$work/more.sqlite3") / 2)) "$work/more.sqlite3" >"$work/half.sqlite3"
    with_prefix '\x00' "$work/half.sqlite3" "own-half-$name"
    n=$((n + 1))
done
printf '\x00' >"$out/own-empty"
printf '\x00SQLite format 3\x00' >"$out/own-header-only"
ls -l "$out"
