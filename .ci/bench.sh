#!/usr/bin/env bash
# Keeps the benchmarks working: bench/run in its small mode (a few thousand
# posts, one run of each tool) and one short pass of the micro-benchmarks.
# Nothing here asserts anything about time.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh

need_packages cmake g++ libbenchmark-dev hyperfine mawk time

bench/run --small
cmake --build build-release -j"$(nproc)" --target vantelle_micro
build-release/bench/vantelle_micro --benchmark_min_time=0.01
