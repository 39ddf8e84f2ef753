#!/usr/bin/env bash
# Sets up, builds and runs every test, one step after another: the network packet reader and the
# save document reader under the fuzzer for a bounded time (a fixed seed, so a run can be repeated;
# FUZZ_SEED=0 picks one at random), the engine modules' tests under the sanitizers, then the whole
# suite. Builds and test runs use CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set (all cores otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."

step() { echo "== $*" >&2; }
JOBS=${CMAKE_BUILD_PARALLEL_LEVEL:+--parallel "$CMAKE_BUILD_PARALLEL_LEVEL"}

step "set-up: the Debian packages the build needs"
bash scripts/setup.sh
step "fuzz: the packet and save document readers, ${FUZZ_SECONDS:-60} s each"
FUZZ_SECONDS="${FUZZ_SECONDS:-60}" FUZZ_SEED="${FUZZ_SEED:-1}" bash scripts/fuzz.sh
for PRESET in asan default; do
    step "configure: $PRESET"
    cmake --preset "$PRESET" >/dev/null
    step "build: $PRESET"
    # shellcheck disable=SC2086
    cmake --build --preset "$PRESET" $JOBS
    step "test: $PRESET"
    # shellcheck disable=SC2086
    ctest --preset "$PRESET" $JOBS
done
