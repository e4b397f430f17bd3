#!/usr/bin/env bash
# Runs a command inside the test session: a private D-Bus session bus (started by the caller with
# dbus-run-session), an unlocked gnome-keyring serving the Secret Service on it, an Xvfb display
# for the tests that render or need a tray, and a private runtime folder. Cleans up after itself.
#   dbus-run-session -- scripts/with-test-session.sh CMD...
set -u
work="$(mktemp -d /tmp/pellmar-test-session.XXXXXX)"
export XDG_RUNTIME_DIR="$work/runtime"; mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export XDG_DATA_HOME="$work/data"; mkdir -p "$XDG_DATA_HOME"   # keyrings live in $XDG_DATA_HOME/keyrings
pids=()

# Secret Service: a new keyring folder plus --unlock creates and unlocks the "login" collection.
printf '%s' pellmar-test-keyring | gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/keyring.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
    sleep 0.1
done
export PM_SECRET_SERVICE=1

# X display for screenshot and tray tests (they render with the rhi backend there).
if command -v Xvfb >/dev/null; then
    for n in $(seq 90 120); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
        pids+=($!)
        export PM_TEST_DISPLAY=":$n"
        break
    done
fi

"$@"
rc=$?
for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
rm -rf "$work"
exit $rc
