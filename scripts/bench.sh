#!/usr/bin/env bash
# Builds and runs the benchmarks on SQLite and on a throw-away PostgreSQL
# cluster. Arguments go to the stock benchmark (for example --factor 20); the
# grid benchmark takes its own from BENCH_GRID_ARGS (for example "--rows 1000"),
# the health check benchmark from BENCH_HEALTH_ARGS (for example "--factor 100").
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --with-tests
source scripts/build.sh
hanlin_build bench_stock bench_grid bench_recost bench_approve bench_print bench_finance bench_health
source scripts/pg-cluster.sh
trap pg_cluster_stop EXIT
pg_cluster_start
export HANLIN_TEST_PG_HOST=$PGC_SOCKET HANLIN_TEST_PG_PORT=$PGC_PORT HANLIN_TEST_PG_USER=$PGC_USER
build/bench/bench_stock "$@"
build/bench/bench_recost
build/bench/bench_approve
build/bench/bench_finance
build/bench/bench_health ${BENCH_HEALTH_ARGS:-}
QT_QPA_PLATFORM=offscreen build/bench/bench_grid ${BENCH_GRID_ARGS:-}
QT_QPA_PLATFORM=offscreen build/bench/bench_print
