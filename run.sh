#!/usr/bin/env bash
# Sets up and runs the client: installs what is missing, builds, starts the demo server
# on loopback with a seeded account, then opens pellmar_client against it.
#   ./run.sh                 demo server + client
#   ./run.sh --server URL    client against an existing server
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
server=""
client_args=()
while (($#)); do
    case "$1" in
        --server) server="$2"; shift 2 ;;
        --server=*) server="${1#*=}"; shift ;;
        *) client_args+=("$1"); shift ;;
    esac
done
"$root/scripts/deps.sh"
"$root/scripts/build.sh" dev
bin="$root/build/dev/bin"
export PELLMAR_HOME="${PELLMAR_HOME:-$root/build/dev/home}"
mkdir -p "$PELLMAR_HOME"
# The welcome screen is not built yet: a new demo profile starts past it, at the sign-in.
prefs="$PELLMAR_HOME/support/shared_preferences.json"
if [[ ! -e "$prefs" ]]; then
    mkdir -p "$(dirname "$prefs")"
    printf '{"isFirstLaunch":false}' >"$prefs"
fi
server_pid=""
cleanup() { [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [[ -z "$server" ]]; then
    info="$PELLMAR_HOME/fake-server.json"
    rm -f "$info"
    "$bin/pellmar_fake_server" --demo --info-file "$info" &
    server_pid=$!
    for _ in $(seq 100); do [[ -s "$info" ]] && break; sleep 0.1; done
    server="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["http_url"])' "$info")"
    creds="$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(d["demo_user"], d["demo_uid"], d["demo_password"])' "$info")"
    read -r demo_user demo_uid demo_password <<<"$creds"
    echo "run: demo server at $server"
    echo "run: demo account: user $demo_user (uid $demo_uid), password $demo_password"
fi
# Without a desktop session bus the keychain would pop a "new keyring" prompt before the window fills:
# the demo then gets a private bus with an unlocked throwaway keyring.
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    dbus-run-session -- "$root/scripts/with-keyring.sh" "$bin/pellmar_client" --server "$server" "${client_args[@]}"
else
    "$bin/pellmar_client" --server "$server" "${client_args[@]}"
fi
