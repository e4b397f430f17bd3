#!/usr/bin/env bash
# Sets up and runs every test: installs what is missing, builds the sanitizer preset,
# and runs the suite with ctest inside a private D-Bus session with an unlocked keyring.
# Closes with the time each stage took and the ten slowest tests, then ctest's own verdict;
# the exit code is ctest's.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
t0=$(date +%s)
"$root/scripts/deps.sh"
t1=$(date +%s)
"$root/scripts/build.sh" test
t2=$(date +%s)
cd "$root/build/test"
# Tests labelled "stress" run only when a label is asked for (./test.sh -L stress).
exclude=(-LE stress)
for arg in "$@"; do
    if [[ $arg == -L || $arg == --label-regex* ]]; then exclude=(); fi
done
# A sanitizer test process can hold about 1.7 GB: run no more at once than memory holds, or the
# kernel kills tests that would pass (seen at 15 jobs on 23 GB).
if [[ -z "${PM_JOBS:-}" ]]; then
    avail_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
    jobs=$((avail_kb / 1800000))
    ((jobs > $(nproc))) && jobs=$(nproc)
    ((jobs < 2)) && jobs=2
else
    jobs=$PM_JOBS
fi
log="$root/build/test/Testing/test-run.log"
mkdir -p "$(dirname "$log")"
set +e
dbus-run-session -- "$root/scripts/with-test-session.sh" \
    ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 300 "${exclude[@]}" "$@" \
    2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
t3=$(date +%s)

span() { printf '%dm %02ds' $(($1 / 60)) $(($1 % 60)); }
echo
echo "== Run time ($jobs test jobs) =="
echo "packages: $(span $((t1 - t0)))   build: $(span $((t2 - t1)))   tests: $(span $((t3 - t2)))   all: $(span $((t3 - t0)))"
echo "== Slowest tests =="
# ctest's result lines (awk reads to the end: a reader that stops early would fail the pipeline): "  12/2239 Test  #34: Suite.Case .......   Passed   12.34 sec"
sed -nE 's/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: +([^ ]+) .* ([0-9]+\.[0-9]+) sec$/\2 \1/p' "$log" |
    sort -rn | awk 'NR <= 10 { printf "%8.1f s  %s\n", $1, $2 }' || true
# ctest's verdict stays the last line.
grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true
exit "$status"
