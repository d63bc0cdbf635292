#!/usr/bin/env bash
# Quick start (b): install what is missing, build, start a throw-away
# PostgreSQL cluster, run every test on SQLite and on PostgreSQL.
# Arguments go to ctest (for example -R record).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --with-tests
source scripts/build.sh
hanlin_build

source scripts/pg-cluster.sh
trap pg_cluster_stop EXIT
pg_cluster_start

export HANLIN_TEST_PG_HOST=$PGC_SOCKET HANLIN_TEST_PG_PORT=$PGC_PORT HANLIN_TEST_PG_USER=$PGC_USER
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
