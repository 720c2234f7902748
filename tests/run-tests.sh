#!/usr/bin/env bash
# Runs ctest with the private PostgreSQL server up for the database tests; the server is
# stopped whatever happens.
set -uo pipefail
build=$1; jobs=${2:-4}
here=$(cd "$(dirname "$0")" && pwd)
if [ -x "$here/pg/start.sh" ]; then
  pgdir=$(mktemp -d /tmp/telvo-pg.XXXXXX)
  trap '"$here/pg/stop.sh" "$pgdir"' EXIT
  if ! "$here/pg/start.sh" "$pgdir"; then echo "could not start the test PostgreSQL server" >&2; exit 1; fi
  # shellcheck disable=SC1091
  . "$pgdir/env"
fi
cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600
