#!/usr/bin/env bash
# Stops the server that start.sh started in <dir>, whatever state it is in, and removes
# <dir>.
set -uo pipefail
dir=${1:?usage: stop.sh <dir>}
pg=$dir/pg
bin=/usr/lib/postgresql/15/bin
[ -x "$bin/pg_ctl" ] || bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -f "$pg/data/postmaster.pid" ]; then
  pid=$(head -n 1 "$pg/data/postmaster.pid")
  if [ "$(id -u)" = 0 ]; then run=(runuser -u postgres --); else run=(); fi
  "${run[@]}" "$bin/pg_ctl" -D "$pg/data" -m fast -w -t 30 stop >/dev/null 2>&1 ||
    "${run[@]}" "$bin/pg_ctl" -D "$pg/data" -m immediate -w -t 30 stop >/dev/null 2>&1 ||
    { [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; }
fi
case $dir in
  /tmp/*|"${TMPDIR:-/tmp}"/*) rm -rf -- "$dir" ;;
esac
exit 0
