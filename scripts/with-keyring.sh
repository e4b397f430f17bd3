#!/usr/bin/env bash
# Runs a command with an unlocked gnome-keyring serving the Secret Service on the current (private)
# D-Bus session bus. Start it under dbus-run-session:
#   dbus-run-session -- scripts/with-keyring.sh CMD...
# The keyrings live in a throwaway folder, gone after the run (the tests' form). With
# PM_KEYRING_DIR=DIR they live in DIR and outlive the run (the demo's form): the keyring's
# password is made once at random and kept, readable by the owner only, in DIR/keyring-password.
set -u
if [[ -n "${PM_KEYRING_DIR:-}" ]]; then
    work="$PM_KEYRING_DIR"
    keep=1
    mkdir -p "$work"
    chmod 700 "$work"
    pwfile="$work/keyring-password"
    if [[ ! -s "$pwfile" ]]; then
        (umask 077; head -c 32 /dev/urandom | base64 | tr -d '\n' >"$pwfile")
    fi
    chmod 600 "$pwfile"
    password="$(cat "$pwfile")"
else
    work="$(mktemp -d /tmp/pellmar-keyring.XXXXXX)"
    keep=0
    password="${PM_KEYRING_PASSWORD:-pellmar-keyring}"
fi
export XDG_DATA_HOME="$work/data"; mkdir -p "$XDG_DATA_HOME"   # keyrings live in $XDG_DATA_HOME/keyrings
# --unlock reads the password on standard input: it creates and unlocks the "login" collection in a
# new keyring folder, and unlocks the one already there, without a prompt.
printf '%s' "$password" | \
    gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/keyring.log" 2>&1 &
keyring=$!
unset password
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
    sleep 0.1
done
export PM_SECRET_SERVICE=1
"$@"
rc=$?
kill "$keyring" 2>/dev/null; wait "$keyring" 2>/dev/null
[[ $keep == 1 ]] || rm -rf "$work"
exit $rc
