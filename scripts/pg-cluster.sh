# Throw-away PostgreSQL cluster for tests and benchmarks (sourced).
# initdb refuses root, so as root the cluster runs as the postgres user.
pg_cluster_start() {
  PGC_BIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
  PGC_DIR=$(mktemp -d /tmp/hanlin-pg.XXXXXX)
  PGC_SOCKET=$PGC_DIR
  # The server listens on its own socket directory only (no TCP), so the
  # port just names the socket: any number will do.
  PGC_PORT=$((20000 + RANDOM % 20000))
  PGC_RUN=()
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres "$PGC_DIR"
    PGC_RUN=(runuser -u postgres --)
    PGC_USER=postgres
  else
    PGC_USER=$(id -un)
  fi
  export PGC_DIR PGC_SOCKET PGC_PORT PGC_USER
  if ! "${PGC_RUN[@]}" "$PGC_BIN/initdb" -D "$PGC_DIR/data" -U "$PGC_USER" -A trust -E UTF8 --no-locale >"$PGC_DIR/initdb.log" 2>&1; then
    cat "$PGC_DIR/initdb.log" >&2
    return 1
  fi
  if ! "${PGC_RUN[@]}" "$PGC_BIN/pg_ctl" -D "$PGC_DIR/data" -l "$PGC_DIR/server.log" -w \
    -o "-p $PGC_PORT -k $PGC_SOCKET -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" start >/dev/null; then
    cat "$PGC_DIR/server.log" >&2
    return 1
  fi
  echo "PostgreSQL test cluster on port $PGC_PORT ($PGC_DIR)"
}

pg_cluster_stop() {
  # Also after a failed start: whatever was made goes.
  [ -n "${PGC_DIR:-}" ] || return 0
  if [ -f "$PGC_DIR/data/postmaster.pid" ]; then
    "${PGC_RUN[@]}" "$PGC_BIN/pg_ctl" -D "$PGC_DIR/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$PGC_DIR"
}
