#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time,
# starting from the checked-in seeds. A crash, a sanitizer report, a leak, a
# hang or a broken rule fails the script; the input is left in
# build-fuzz/artifacts/ and named on the console.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh

need_packages cmake make clang-14 libclang-rt-14-dev

CUT_SECONDS=${VANTELLE_FUZZ_CUT_SECONDS:-150}
NAME_SECONDS=${VANTELLE_FUZZ_NAME_SECONDS:-30}
JOBS=$(( $(nproc) < 4 ? $(nproc) : 4 ))

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTELLE_FUZZ=ON -DVANTELLE_TESTS=OFF
cmake --build build-fuzz -j"$(nproc)" --target cut_fuzzer normalize_fuzzer

# New inputs go to a scratch corpus, so that the seeds stay as checked in.
rm -rf build-fuzz/corpus build-fuzz/artifacts
mkdir -p build-fuzz/corpus/cut build-fuzz/corpus/normalize build-fuzz/artifacts

run_fuzzer() {
  local name=$1 seconds=$2
  shift 2
  echo "-- ${name}_fuzzer for ${seconds}s"
  if ! build-fuzz/tests/fuzz/${name}_fuzzer -fork="$JOBS" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix=build-fuzz/artifacts/ "$@" \
      build-fuzz/corpus/$name tests/fuzz/corpus/$name >build-fuzz/$name.log 2>&1; then
    tail -n 60 build-fuzz/$name.log
    echo "FAIL: ${name}_fuzzer found an input that breaks the tool:"
    ls -l build-fuzz/artifacts/
    echo "replay with: build-fuzz/tests/fuzz/${name}_fuzzer build-fuzz/artifacts/<file>"
    exit 1
  fi
  grep -E "^#[0-9]+: cov" build-fuzz/$name.log | tail -n 1 || true
}

run_fuzzer cut "$CUT_SECONDS" -dict=tests/fuzz/cut.dict -max_len=8192
run_fuzzer normalize "$NAME_SECONDS" -max_len=256
echo "== fuzzers found nothing"
