#!/usr/bin/env bash
# Sets up and runs every test: installs what is missing, builds the sanitizer preset,
# and runs the suite with ctest inside a private D-Bus session with an unlocked keyring.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" test
cd "$root/build/test"
# Tests labelled "stress" run only when a label is asked for (./test.sh -L stress).
exclude=(-LE stress)
for arg in "$@"; do
    if [[ $arg == -L || $arg == --label-regex* ]]; then exclude=(); fi
done
exec dbus-run-session -- "$root/scripts/with-test-session.sh" \
    ctest --output-on-failure --no-tests=error -j "${PM_JOBS:-$(nproc)}" --timeout 300 "${exclude[@]}" "$@"
