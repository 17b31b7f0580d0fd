#!/usr/bin/env bash
# A throwaway MariaDB server for tests and demos, without systemd.
#
#   testdb.sh start DIR   start a server in DIR (data, socket, pid, logs) on a
#                         free port bound to 127.0.0.1, create the account
#                         "orvane" and write DIR/client.cnf (an option file in
#                         the [client] group, owner-only) for programs to use
#   testdb.sh stop DIR    stop that server and remove DIR
#
# When no MariaDB server is installed, start writes DIR/unavailable with the
# reason and succeeds, so tests can skip with that message; with CI set it
# fails instead, because CI must run the database tests.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [[ -z "$cmd" || -z "$dir" ]]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi

admin() { mariadb --no-defaults -S "$dir/run/mysqld.sock" -u root "$@"; }

alive() {
  [[ -f "$dir/run/mysqld.pid" ]] && kill -0 "$(cat "$dir/run/mysqld.pid")" 2>/dev/null &&
    mariadb-admin --no-defaults -S "$dir/run/mysqld.sock" -u root ping >/dev/null 2>&1
}

unavailable() {
  mkdir -p "$dir"
  echo "$1" >"$dir/unavailable"
  echo "throwaway MariaDB unavailable: $1" >&2
  if [[ -n "${CI:-}" ]]; then exit 1; fi
  exit 0
}

start() {
  if alive && [[ -f "$dir/client.cnf" ]]; then
    echo "throwaway MariaDB already running in $dir"
    return 0
  fi
  rm -rf "$dir"
  mkdir -p "$dir/data" "$dir/run"
  command -v mariadbd >/dev/null 2>&1 || PATH="$PATH:/usr/sbin"
  command -v mariadbd >/dev/null 2>&1 || unavailable "mariadbd not found (install mariadb-server)"
  command -v mariadb-install-db >/dev/null 2>&1 || unavailable "mariadb-install-db not found"

  local user_opt=()
  [[ $(id -u) -eq 0 ]] && user_opt=(--user=root)
  mariadb-install-db --no-defaults "${user_opt[@]}" --datadir="$dir/data" --skip-test-db \
    >"$dir/install.log" 2>&1 || unavailable "mariadb-install-db failed (see $dir/install.log)"

  local port="" try
  for try in 1 2 3 4 5 6 7 8; do
    port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
    setsid mariadbd --no-defaults "${user_opt[@]}" --datadir="$dir/data" \
      --socket="$dir/run/mysqld.sock" --pid-file="$dir/run/mysqld.pid" \
      --port="$port" --bind-address=127.0.0.1 --skip-name-resolve \
      --character-set-server=latin1 --collation-server=latin1_swedish_ci \
      --innodb-buffer-pool-size=64M --innodb-log-file-size=16M \
      --log-error="$dir/error.log" </dev/null >"$dir/stdout.log" 2>&1 &
    local pid=$! i
    for i in $(seq 1 200); do
      if mariadb-admin --no-defaults -S "$dir/run/mysqld.sock" -u root ping >/dev/null 2>&1; then
        break
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null && mariadb-admin --no-defaults -S "$dir/run/mysqld.sock" -u root ping >/dev/null 2>&1; then
      break
    fi
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    port=""
  done
  [[ -n "$port" ]] || unavailable "mariadbd did not start (see $dir/error.log)"

  local password
  password=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
  admin -e "CREATE USER 'orvane'@'127.0.0.1' IDENTIFIED BY '$password';
            CREATE USER 'orvane'@'localhost' IDENTIFIED BY '$password';
            GRANT ALL ON *.* TO 'orvane'@'127.0.0.1' WITH GRANT OPTION;
            GRANT ALL ON *.* TO 'orvane'@'localhost' WITH GRANT OPTION;"
  umask 077
  cat >"$dir/client.cnf" <<CNF
[client]
host=127.0.0.1
port=$port
user=orvane
password=$password
CNF
  echo "$port" >"$dir/port"
  echo "throwaway MariaDB running in $dir on 127.0.0.1:$port"
}

stop() {
  if [[ -f "$dir/run/mysqld.pid" ]]; then
    local pid i
    pid=$(cat "$dir/run/mysqld.pid")
    kill -TERM "$pid" 2>/dev/null || true
    for i in $(seq 1 300); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}

case "$cmd" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
