#!/usr/bin/env bash
# The one build that running, testing and benchmarking share (sourced):
# optimised with debug information, in build/, with the compiler cache.
# Arguments are the targets to build (none: everything).
hanlin_build() {
  # Clones in other folders share the compiler cache.
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHANLIN_BUILD_TESTS=ON -DHANLIN_BUILD_BENCH=ON >/dev/null
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  cmake --build build -j "$(nproc)" "${targets[@]}"
}
