#!/usr/bin/env bash
# Builds every module's threading tests (the files under a module's Tests/Threads/, one executable
# per module, labelled "threads") under the thread sanitizer in build/tsan and runs them: the thread
# pool, locks, runnables, futures, the game-thread queue, the single-producer queue, names made on
# many threads, log devices, the collector with workers making and rooting objects, and the grid
# navigation's analysis workers and tile parts read on pool threads. A threading test is picked by
# where its file lives, not by its name. Exits non-zero on a failure or a data race.
# JOBS sets the build's and the run's parallelism (4 by default).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset tsan >/dev/null
cmake --build build/tsan -j"${JOBS:-4}" --target ThreadTests
# Address-space randomisation of newer kernels trips the sanitizer's memory layout; run without it
# where setarch can turn it off.
RUN=()
if setarch "$(uname -m)" -R true 2>/dev/null; then RUN=(setarch "$(uname -m)" -R); fi
TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}" "${RUN[@]}" \
  ctest --test-dir build/tsan -j"${JOBS:-4}" --output-on-failure --no-tests=error -L threads
