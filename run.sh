#!/usr/bin/env bash
# Sets up and runs the client: installs what is missing, builds what the run needs, starts the demo
# server on loopback with its demo world, then opens pellmar_client against it.
#   ./run.sh                 demo server + client
#   ./run.sh --as NAME       a second client, signed in as demo account NAME, against the demo
#                            server a first ./run.sh is running (its own home: build/dev/home-NAME)
#   ./run.sh --server URL    client against an existing server
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
server=""
as=""
client_args=()
while (($#)); do
    case "$1" in
        --server) server="$2"; shift 2 ;;
        --server=*) server="${1#*=}"; shift ;;
        --as) as="$2"; shift 2 ;;
        --as=*) as="${1#*=}"; shift ;;
        *) client_args+=("$1"); shift ;;
    esac
done
if [[ -n "$as" && ! "$as" =~ ^[A-Za-z0-9_-]+$ ]]; then
    echo "run: --as takes a demo account name (letters, digits, - and _)" >&2
    exit 2
fi
"$root/scripts/deps.sh"

# Only the program, its library and the demo server: ./test.sh builds the rest (the test suite is
# about a third of the whole build).
export QT_RCC_SOURCE_DATE_OVERRIDE=1 # reproducible resource objects keep ccache hits
if command -v ccache >/dev/null; then export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"; fi
(cd "$root" && cmake --preset dev >/dev/null)
# A file newly picked up by the source globs can leave AUTOMOC's stamp looking current; drop stale
# stamps (as scripts/build.sh does).
while IFS= read -r autoinfo; do
    autodir="$(dirname "$autoinfo")"
    name="$(basename "$autodir" .dir)"
    stamp="$(dirname "$(dirname "$autodir")")/$name/timestamp"
    if [[ -f "$stamp" && "$autoinfo" -nt "$stamp" ]]; then rm -f "$stamp"; fi
done < <(find "$root/build/dev" -path '*_autogen.dir/AutogenInfo.json' 2>/dev/null)
(cd "$root" && cmake --build --preset dev -j "${PM_JOBS:-$(nproc)}" --target pellmar_client pellmar_fake_server)

bin="$root/build/dev/bin"
first_home="$root/build/dev/home"
if [[ -n "$as" ]]; then
    export PELLMAR_HOME="$root/build/dev/home-$as"
else
    export PELLMAR_HOME="${PELLMAR_HOME:-$first_home}"
fi
server_pid=""
cleanup() { [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT
server_name=()
# The demo accounts as "name uid password" lines, from the demo server's info file.
demo_accounts() {
    python3 -c 'import json,sys
for a in json.load(open(sys.argv[1])).get("demo_accounts", []): print(a["user"], a["uid"], a["password"])' "$1"
}
if [[ -n "$as" ]]; then
    # The demo server the first ./run.sh started: its info file names its address and accounts.
    info="${PELLMAR_DEMO_INFO:-$first_home/demo-server/info.json}"
    pidfile="$(dirname "$info")/server.pid"
    if [[ ! -s "$info" || ! -s "$pidfile" ]] || ! kill -0 "$(cat "$pidfile")" 2>/dev/null; then
        echo "run: no demo server is running; start ./run.sh first, then ./run.sh --as NAME" >&2
        exit 1
    fi
    line="$(demo_accounts "$info" | awk -v n="$as" '$1 == n')"
    if [[ -z "$line" ]]; then
        echo "run: no demo account \"$as\"; the demo accounts are: $(demo_accounts "$info" | awk '{print $1}' | xargs)" >&2
        exit 1
    fi
    read -r demo_user demo_uid demo_password <<<"$line"
    server="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["http_url"])' "$info")"
    echo "run: second client on $PELLMAR_HOME against the demo server at $server, as $demo_user (uid $demo_uid)"
    server_name=(--server-name "Demo server")
fi
mkdir -p "$PELLMAR_HOME"
if [[ -z "$as" && -z "$server" ]]; then
    # The demo server keeps its key, accounts, tokens, ports and demo world here, so the next run
    # meets the same server: the saved session is restored and the client keeps one demo entry.
    demo_dir="$PELLMAR_HOME/demo-server"
    mkdir -p "$demo_dir"; chmod 700 "$demo_dir"
    info="$demo_dir/info.json"
    rm -f "$info" "$demo_dir/server.pid" "$PELLMAR_HOME/fake-server.json"
    "$bin/pellmar_fake_server" --demo --info-file "$info" --state-file "$demo_dir/state.json" &
    server_pid=$!
    for _ in $(seq 100); do [[ -s "$info" ]] && break; sleep 0.1; done
    if [[ ! -s "$info" ]]; then
        echo "run: the demo server did not start" >&2
        exit 1
    fi
    echo "$server_pid" >"$demo_dir/server.pid"
    server="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["http_url"])' "$info")"
    echo "run: demo server at $server"
    while read -r user uid password; do
        echo "run: demo account: user $user (uid $uid), password $password"
    done < <(demo_accounts "$info")
    echo "run: a second window: ./run.sh --as NAME (one of the accounts above)"
    server_name=(--server-name "Demo server")
fi
# Without a desktop session bus the keychain would pop a "new keyring" prompt before the window fills:
# the demo then gets a private bus with its own keyring, kept under the demo home so that the saved
# session outlives the run.
client=("$bin/pellmar_client" --server "$server" "${server_name[@]}" "${client_args[@]}")
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    client=(env PM_KEYRING_DIR="$PELLMAR_HOME/keyring" dbus-run-session -- "$root/scripts/with-keyring.sh" "${client[@]}")
fi
if [[ -n "$as" ]]; then
    # The account goes to the client on a pipe (printf is a shell builtin: no process shows the
    # password in its arguments); the client reads it once at start, closes it and signs in. A home
    # that holds a saved session already restores that instead.
    PELLMAR_SIGN_IN_FD=3 "${client[@]}" 3< <(printf '%s\n%s\n' "$demo_user" "$demo_password")
else
    "${client[@]}"
fi
