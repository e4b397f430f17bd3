#!/usr/bin/env bash
# Runs a command inside the test session: a private D-Bus session bus (started by the caller with
# dbus-run-session), an unlocked gnome-keyring serving the Secret Service on it (scripts/with-keyring.sh),
# an Xvfb display for the tests that render or need a tray (its name in PM_TEST_DISPLAY), and a private
# runtime folder. Cleans up after itself.
#   dbus-run-session -- scripts/with-test-session.sh CMD...
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d /tmp/pellmar-test-session.XXXXXX)"
export XDG_RUNTIME_DIR="$work/runtime"; mkdir -m 700 -p "$XDG_RUNTIME_DIR"
xvfb=""
if command -v Xvfb >/dev/null; then
    # Xvfb picks a free display itself and names it once it accepts clients: sessions started
    # side by side never share one.
    exec {displayfd}>"$work/display"
    Xvfb -displayfd "$displayfd" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    exec {displayfd}>&-
    for _ in $(seq 200); do
        [[ -s "$work/display" ]] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.05
    done
    if [[ -s "$work/display" ]]; then
        export PM_TEST_DISPLAY=":$(head -n1 "$work/display")"
    else
        echo "with-test-session: Xvfb did not start: $(cat "$work/xvfb.log")" >&2
    fi
fi
PM_KEYRING_PASSWORD=pellmar-test-keyring "$here/with-keyring.sh" "$@"
rc=$?
[[ -n "$xvfb" ]] && { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
rm -rf "$work"
exit $rc
