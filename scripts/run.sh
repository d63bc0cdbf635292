#!/usr/bin/env bash
# Quick start (a): install what is missing, build, start the program on the
# embedded SQLite database (created with demo data on first run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHANLIN_BUILD_TESTS=OFF -DHANLIN_BUILD_BENCH=OFF >/dev/null
cmake --build build --target hanlin hanlin-admin
exec build/src/hanlin "$@"
