#!/usr/bin/env bash
# Cuts the hostile logs of tests/hostile/ at full size with the built binary:
# each must end in time, without a crash and with a sane peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh

need_packages cmake python3 time coreutils

bin=build/vantelle
if [ ! -x "$bin" ]; then
  cmake -S . -B build-hostile -DCMAKE_BUILD_TYPE=Release -DVANTELLE_TESTS=OFF
  cmake --build build-hostile -j"$(nproc)" --target vantelle
  bin=build-hostile/vantelle
fi
python3 tests/hostile/run_hostile.py "$bin"
