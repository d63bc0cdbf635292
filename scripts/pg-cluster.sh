# Throw-away PostgreSQL cluster for tests and benchmarks (sourced).
# initdb refuses root, so as root the cluster runs as the postgres user.
pg_cluster_start() {
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
  PGC_DIR=$(mktemp -d /tmp/hanlin-pg.XXXXXX)
  PGC_SOCKET=$PGC_DIR
  # The server listens on its own socket directory only (no TCP), so the
  # port just names the socket: any number will do.
  PGC_PORT=$((20000 + RANDOM % 20000))
  local run=()
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres "$PGC_DIR"
    run=(runuser -u postgres --)
    PGC_USER=postgres
  else
    PGC_USER=$(id -un)
  fi
  "${run[@]}" "$bin/initdb" -D "$PGC_DIR/data" -U "$PGC_USER" -A trust -E UTF8 --no-locale >"$PGC_DIR/initdb.log" 2>&1
  "${run[@]}" "$bin/pg_ctl" -D "$PGC_DIR/data" -l "$PGC_DIR/server.log" -w \
    -o "-p $PGC_PORT -k $PGC_SOCKET -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" start >/dev/null
  PGC_BIN=$bin
  PGC_RUN=("${run[@]}")
  export PGC_DIR PGC_SOCKET PGC_PORT PGC_USER
  echo "PostgreSQL test cluster on port $PGC_PORT ($PGC_DIR)"
}

pg_cluster_stop() {
  if [ -n "${PGC_DIR:-}" ] && [ -d "$PGC_DIR/data" ]; then
    "${PGC_RUN[@]}" "$PGC_BIN/pg_ctl" -D "$PGC_DIR/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$PGC_DIR"
  fi
}
