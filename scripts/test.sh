#!/usr/bin/env bash
# Quick start (b): install what is missing, build, start a throw-away
# PostgreSQL cluster, run every test on SQLite and on PostgreSQL.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --with-tests
root=$PWD

build=${HANLIN_TEST_BUILD:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build"

source scripts/pg-cluster.sh
pg_cluster_start
trap pg_cluster_stop EXIT

export HANLIN_TEST_PG_HOST=$PGC_SOCKET HANLIN_TEST_PG_PORT=$PGC_PORT HANLIN_TEST_PG_USER=$PGC_USER
cd "$build"
ctest --output-on-failure -j2 "$@"
