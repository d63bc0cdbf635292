#!/usr/bin/env bash
# Builds and runs the benchmarks on SQLite and on a throw-away PostgreSQL
# cluster. Arguments go to the benchmark (for example --factor 20).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --with-tests
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DHANLIN_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target bench_stock
source scripts/pg-cluster.sh
pg_cluster_start
trap pg_cluster_stop EXIT
HANLIN_TEST_PG_HOST=$PGC_SOCKET HANLIN_TEST_PG_PORT=$PGC_PORT HANLIN_TEST_PG_USER=$PGC_USER build-bench/bench/bench_stock "$@"
