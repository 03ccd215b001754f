# A private MariaDB server for tests and the demo: its own data folder, socket and port on
# loopback, started as the current user's server and stopped by mariadb_stop. Table names are
# compared without regard to case (the program writes them both upper- and lower-case), texts
# are latin1 with the byte-comparing collation. The tests read
# the connection from MORVENTO_MYSQL_* variables.

# True when something already listens on the loopback port.
mariadb_port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

mariadb_start() {
  local dir=$1
  export MORVENTO_MYSQL_DIR=$dir
  export MORVENTO_MYSQL_SOCKET=$dir/mysqld.sock
  if [ -z "${MORVENTO_MYSQL_PORT:-}" ]; then
    # The first free port from 33061 on: another server on this machine must not be taken
    # for ours.
    MORVENTO_MYSQL_PORT=33061
    while mariadb_port_in_use "$MORVENTO_MYSQL_PORT"; do
      MORVENTO_MYSQL_PORT=$((MORVENTO_MYSQL_PORT + 1))
    done
  fi
  export MORVENTO_MYSQL_PORT
  export MORVENTO_MYSQL_HOST=127.0.0.1
  export MORVENTO_MYSQL_USER=root
  export MORVENTO_MYSQL_PASSWORD=${MORVENTO_MYSQL_PASSWORD:-morvento-test}
  mkdir -p "$dir"
  local user_opt=()
  if [ "$(id -u)" = 0 ]; then
    user_opt=(--user=root)
  fi
  if [ ! -d "$dir/data/mysql" ]; then
    mariadb-install-db "${user_opt[@]}" --datadir="$dir/data" --auth-root-authentication-method=normal \
      --skip-test-db --lower-case-table-names=1 >"$dir/install.log" 2>&1
  fi
  # --no-defaults must come first; the server is detached (own session, no inherited output)
  # so that a test runner reading this shell's output is never held open by it.
  setsid mariadbd --no-defaults "${user_opt[@]}" --datadir="$dir/data" --socket="$MORVENTO_MYSQL_SOCKET" \
    --port="$MORVENTO_MYSQL_PORT" --bind-address=127.0.0.1 --pid-file="$dir/mysqld.pid" \
    --log-error="$dir/error.log" --skip-log-bin --innodb-buffer-pool-size=64M \
    --character-set-server=latin1 --collation-server=latin1_bin --lower-case-table-names=1 \
    </dev/null >>"$dir/mysqld.out" 2>&1 &
  local server_pid=$! i
  for i in $(seq 1 300); do
    if ! kill -0 "$server_pid" 2>/dev/null; then
      echo "MariaDB did not start; the end of its log:" >&2
      tail -n 20 "$dir/error.log" >&2
      return 1
    fi
    if mariadb-admin --socket="$MORVENTO_MYSQL_SOCKET" -uroot ping >/dev/null 2>&1 ||
       mariadb-admin --socket="$MORVENTO_MYSQL_SOCKET" -uroot -p"$MORVENTO_MYSQL_PASSWORD" ping >/dev/null 2>&1; then
      break
    fi
    sleep 0.1
  done
  # Root gets a password and a loopback TCP account, as the ODBC connector connects over TCP.
  mariadb --socket="$MORVENTO_MYSQL_SOCKET" -uroot -p"$MORVENTO_MYSQL_PASSWORD" -e "SELECT 1" >/dev/null 2>&1 ||
    mariadb --socket="$MORVENTO_MYSQL_SOCKET" -uroot -e "
      ALTER USER 'root'@'localhost' IDENTIFIED BY '$MORVENTO_MYSQL_PASSWORD';
      CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY '$MORVENTO_MYSQL_PASSWORD';
      GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
      FLUSH PRIVILEGES;"
  echo "MariaDB running on 127.0.0.1:$MORVENTO_MYSQL_PORT (data in $dir/data)"
}

mariadb_stop() {
  if [ -n "${MORVENTO_MYSQL_SOCKET:-}" ] && [ -S "$MORVENTO_MYSQL_SOCKET" ]; then
    mariadb-admin --socket="$MORVENTO_MYSQL_SOCKET" -uroot -p"$MORVENTO_MYSQL_PASSWORD" shutdown >/dev/null 2>&1 || true
  fi
  # Wait for the server to go, so that a next start finds its port and data folder free.
  local pid_file=${MORVENTO_MYSQL_DIR:-}/mysqld.pid i
  for i in $(seq 1 100); do
    [ -n "${MORVENTO_MYSQL_DIR:-}" ] && [ -f "$pid_file" ] || break
    sleep 0.1
  done
}
