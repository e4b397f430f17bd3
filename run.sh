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
server_pid=""
cleanup() { [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT
server_name=()
if [[ -z "$server" ]]; then
    # The demo server keeps its key, account, tokens and ports here, so the next run meets the same
    # server: the saved session is restored and the client keeps one demo entry.
    demo_dir="$PELLMAR_HOME/demo-server"
    mkdir -p "$demo_dir"; chmod 700 "$demo_dir"
    info="$demo_dir/info.json"
    rm -f "$info" "$PELLMAR_HOME/fake-server.json"
    "$bin/pellmar_fake_server" --demo --info-file "$info" --state-file "$demo_dir/state.json" &
    server_pid=$!
    for _ in $(seq 100); do [[ -s "$info" ]] && break; sleep 0.1; done
    server="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["http_url"])' "$info")"
    creds="$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(d["demo_user"], d["demo_uid"], d["demo_password"])' "$info")"
    read -r demo_user demo_uid demo_password <<<"$creds"
    echo "run: demo server at $server"
    echo "run: demo account: user $demo_user (uid $demo_uid), password $demo_password"
    server_name=(--server-name "Demo server")
fi
# Without a desktop session bus the keychain would pop a "new keyring" prompt before the window fills:
# the demo then gets a private bus with its own keyring, kept under the demo home so that the saved
# session outlives the run.
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    PM_KEYRING_DIR="$PELLMAR_HOME/keyring" dbus-run-session -- "$root/scripts/with-keyring.sh" \
        "$bin/pellmar_client" --server "$server" "${server_name[@]}" "${client_args[@]}"
else
    "$bin/pellmar_client" --server "$server" "${server_name[@]}" "${client_args[@]}"
fi
