#!/usr/bin/env bash
# Runs ctest with the private PostgreSQL server up for the database tests and a private
# D-Bus session with an unlocked keyring for the keyring tests; both are stopped whatever
# happens.
set -uo pipefail
build=$1; jobs=${2:-4}
here=$(cd "$(dirname "$0")" && pwd)
pgdir=""; krdir=""
stop_all() {
  [ -n "$krdir" ] && "$here/keyring/stop.sh" "$krdir"
  [ -n "$pgdir" ] && "$here/pg/stop.sh" "$pgdir"
}
trap stop_all EXIT
trap 'exit 130' INT TERM HUP
if [ -x "$here/pg/start.sh" ]; then
  pgdir=$(mktemp -d /tmp/telvo-pg.XXXXXX)
  if ! "$here/pg/start.sh" "$pgdir"; then echo "could not start the test PostgreSQL server" >&2; exit 1; fi
  # shellcheck disable=SC1091
  . "$pgdir/env"
fi
if [ -x "$here/keyring/start.sh" ]; then
  krdir=$(mktemp -d /tmp/telvo-keyring.XXXXXX)
  if ! "$here/keyring/start.sh" "$krdir"; then echo "could not start the test keyring" >&2; exit 1; fi
  # shellcheck disable=SC1091
  . "$krdir/env"
fi
cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600
