#!/usr/bin/env bash
# Sets up, builds and runs every test, one step after another: the fuzz targets (network packets, the
# net driver, save documents and save loads) for a bounded time each (a fixed seed, so a run can be
# repeated; FUZZ_SEED=0 picks one at random), the threading tests under the thread sanitizer, the
# whole tree's tests under the address and undefined-behaviour sanitizers, then the whole suite.
# Builds and test runs use CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set (all cores otherwise).
# Each step's time is shown when it ends.
set -euo pipefail
cd "$(dirname "$0")/.."

STEP=""
STEP_START=$SECONDS
step() {
    [ -z "$STEP" ] || echo "== $STEP: $((SECONDS - STEP_START)) s" >&2
    STEP="$*"
    STEP_START=$SECONDS
    [ -z "$STEP" ] || echo "== $STEP" >&2
}
JOBS=${CMAKE_BUILD_PARALLEL_LEVEL:+--parallel "$CMAKE_BUILD_PARALLEL_LEVEL"}

step "set-up: the Debian packages the build needs"
bash scripts/setup.sh
step "fuzz: the packet reader, the net driver, the save document reader and the save load, ${FUZZ_SECONDS:-45} s each, and the behaviour-tree snapshot packet, console resolution and recipe list readers, ${BT_FUZZ_SECONDS:-5} s, ${FUZZ_CONSOLE_SECONDS:-5} s and ${FUZZ_RECIPE_SECONDS:-5} s"
FUZZ_SECONDS="${FUZZ_SECONDS:-45}" FUZZ_SEED="${FUZZ_SEED:-1}" FUZZ_JOBS="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" bash scripts/fuzz.sh
step "tsan: the threading tests (every module's Tests/Threads/) under the thread sanitizer"
JOBS="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" bash scripts/tsan.sh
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
step ""
echo "== all steps: $SECONDS s" >&2
