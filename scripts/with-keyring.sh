#!/usr/bin/env bash
# Runs a command with an unlocked gnome-keyring serving the Secret Service on the current (private)
# D-Bus session bus, keyrings kept in a throwaway folder. Start it under dbus-run-session:
#   dbus-run-session -- scripts/with-keyring.sh CMD...
set -u
work="$(mktemp -d /tmp/pellmar-keyring.XXXXXX)"
export XDG_DATA_HOME="$work/data"; mkdir -p "$XDG_DATA_HOME"   # keyrings live in $XDG_DATA_HOME/keyrings
# A new keyring folder plus --unlock creates and unlocks the "login" collection without a prompt.
printf '%s' "${PM_KEYRING_PASSWORD:-pellmar-keyring}" | \
    gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/keyring.log" 2>&1 &
keyring=$!
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
    sleep 0.1
done
export PM_SECRET_SERVICE=1
"$@"
rc=$?
kill "$keyring" 2>/dev/null; wait "$keyring" 2>/dev/null
rm -rf "$work"
exit $rc
