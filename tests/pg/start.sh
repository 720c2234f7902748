#!/usr/bin/env bash
# Starts a private PostgreSQL server for the tests in <dir>: a fresh cluster that listens
# on a unix socket in <dir>/pg/sock only, with a generated password for its one login.
# Writes <dir>/env with the TELVO_TEST_PG* variables the database tests read.
set -euo pipefail
dir=${1:?usage: start.sh <dir>}
bin=/usr/lib/postgresql/15/bin
if [ ! -x "$bin/initdb" ]; then
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
fi
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "start.sh: PostgreSQL server binaries not found (Debian package postgresql)" >&2
  exit 1
fi

pg=$dir/pg
mkdir -p "$pg"
# postgres refuses to run as root: as root, the cluster belongs to the postgres user.
if [ "$(id -u)" = 0 ]; then
  chmod 0711 "$dir"
  chown postgres: "$pg"
  run=(runuser -u postgres --)
else
  run=()
fi
"${run[@]}" mkdir -p "$pg/sock"
"${run[@]}" chmod 0755 "$pg/sock"

password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
pwfile=$pg/pwfile
( umask 077; printf '%s\n' "$password" > "$pwfile" )
[ "$(id -u)" = 0 ] && chown postgres: "$pwfile"
if ! "${run[@]}" "$bin/initdb" -D "$pg/data" -U telvo --pwfile="$pwfile" --auth=scram-sha-256 \
     -E UTF8 --no-locale >"$pg/initdb.log" 2>&1; then
  rm -f "$pwfile"; cat "$pg/initdb.log" >&2; exit 1
fi
rm -f "$pwfile"

port=5432
if ! "${run[@]}" "$bin/pg_ctl" -D "$pg/data" -l "$pg/server.log" -w -t 60 \
     -o "-c listen_addresses='' -c unix_socket_directories='$pg/sock' -p $port -c fsync=off -c max_connections=200" \
     start >/dev/null; then
  cat "$pg/server.log" >&2; exit 1
fi

( umask 077; cat > "$dir/env" <<ENV
export TELVO_TEST_PGHOST='$pg/sock'
export TELVO_TEST_PGPORT=$port
export TELVO_TEST_PGUSER=telvo
export TELVO_TEST_PGPASSWORD='$password'
export TELVO_TEST_PG_REQUIRED=1
ENV
)
