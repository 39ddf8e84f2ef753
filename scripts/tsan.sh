#!/usr/bin/env bash
# Builds the engine's core modules (Core, CoreUObject and their tests) under the thread sanitizer in
# build/tsan and runs the threading tests only: the thread pool, locks, runnables, futures, the
# game-thread queue, the single-producer queue, names made on many threads, log devices, and the
# collector with workers making and rooting objects. Exits non-zero on a failure or a data race.
# Then builds the game module's tests there and runs the grid navigation's threading tests.
# JOBS sets the build's parallelism (4 by default).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset tsan -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" >/dev/null
cmake --build build/tsan -j"${JOBS:-4}" --target CoreTests CoreUObjectTests TestSupport
# Address-space randomisation of newer kernels trips the sanitizer's memory layout; run without it
# where setarch can turn it off.
RUN=()
if setarch "$(uname -m)" -R true 2>/dev/null; then RUN=(setarch "$(uname -m)" -R); fi
TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}" "${RUN[@]}" \
  ctest --test-dir build/tsan -j"${JOBS:-4}" --output-on-failure --no-tests=error -L engine -R 'Thread|Async|TQueue'

# The grid navigation's threading tests run in the game module's test executable: analysis workers
# building grid tiles on pool threads from one collision snapshot while the game thread reads and
# removes tiles, and pool threads reading tile parts while the game thread removes and replaces them.
cmake --build build/tsan -j"${JOBS:-4}" --target TarnwickNavigationTests
TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}" "${RUN[@]}" \
  build/tsan/Source/TarnwickNavigation/TarnwickNavigationTests \
  --gtest_filter='NavigationTilePart*:NavigationAnalysis.WorkersBuildGridsWhileTheGameThreadReadsAndRemovesTiles'
