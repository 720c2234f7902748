#!/usr/bin/env bash
# Stops the keyring daemon and the D-Bus session that start.sh started in <dir>, whatever
# state they are in, and removes <dir>.
set -uo pipefail
dir=${1:?usage: stop.sh <dir>}
k=$dir/keyring
for f in "$k/daemon.pid" "$k/bus.pid"; do
  pid=$(head -n 1 "$f" 2>/dev/null)
  case $pid in ''|*[!0-9]*) continue ;; esac
  kill "$pid" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null
done
case $dir in
  /tmp/*|"${TMPDIR:-/tmp}"/*) rm -rf -- "$dir" ;;
esac
exit 0
