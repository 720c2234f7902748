#!/usr/bin/env bash
# Starts a private D-Bus session and a gnome-keyring-daemon on it for the tests in <dir>:
# the keyring lives in <dir>/keyring only and is unlocked with a generated password that
# is not kept. Writes <dir>/env with the session's address and the TELVO_TEST_KEYRING*
# variables the keyring tests read.
set -euo pipefail
dir=${1:?usage: start.sh <dir>}
here=$(cd "$(dirname "$0")" && pwd)
for tool in dbus-daemon dbus-send gnome-keyring-daemon secret-tool; do
  command -v "$tool" >/dev/null ||
    { echo "start.sh: $tool not found (Debian packages dbus, gnome-keyring, libsecret-tools)" >&2; exit 1; }
done

k=$dir/keyring
mkdir -p "$k/data" "$k/config" "$k/run"
chmod 0700 "$k" "$k/run"

# --print-address and --print-pid write one line each to the file descriptors given.
dbus-daemon --config-file="$here/bus.conf" --fork --print-address=3 --print-pid=4 \
  3>"$k/bus.address" 4>"$k/bus.pid" </dev/null
address=$(head -n 1 "$k/bus.address")
[ -n "$address" ] || { echo "start.sh: the D-Bus session did not start" >&2; exit 1; }

password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
# --unlock creates the login keyring with this password, unlocked, and makes it the
# default one; XDG_* keep every file of the daemon under <dir>.
printf '%s' "$password" |
  env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS="$address" HOME="$k" \
      XDG_DATA_HOME="$k/data" XDG_CONFIG_HOME="$k/config" XDG_RUNTIME_DIR="$k/run" \
      gnome-keyring-daemon --daemonize --unlock --components=secrets >"$k/daemon.env" 2>"$k/daemon.log" ||
  { cat "$k/daemon.log" >&2; exit 1; }
unset password

has_owner() {
  dbus-send --bus="$address" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true
}
for _ in $(seq 100); do has_owner && break; sleep 0.1; done
has_owner || { echo "start.sh: the keyring did not come up on the bus" >&2; cat "$k/daemon.log" >&2; exit 1; }
dbus-send --bus="$address" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets |
  awk '{print $2}' >"$k/daemon.pid"

( umask 077; cat > "$dir/env" <<ENV
export DBUS_SESSION_BUS_ADDRESS='$address'
export TELVO_TEST_KEYRING=1
export TELVO_TEST_KEYRING_REQUIRED=1
ENV
)
