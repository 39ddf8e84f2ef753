#!/usr/bin/env bash
# Builds the engine's core modules (Core, CoreUObject and their tests) under the thread sanitizer in
# build/tsan and runs the threading tests only: the thread pool, locks, runnables, futures, the
# game-thread queue, the single-producer queue, names made on many threads, log devices, and the
# collector with workers making and rooting objects. Exits non-zero on a failure or a data race.
# Then builds the navigation tile-part threading test (pool threads reading tile parts while the game
# thread removes tiles; Core only, about 15 s to build) against that Core and runs it.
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
  ctest --test-dir build/tsan -j"${JOBS:-4}" --output-on-failure --no-tests=error -R 'Thread|Async|TQueue'

# The navigation tile parts need only Core: build their threading test here rather than the whole game
# module under the sanitizer.
CXX="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build/tsan/CMakeCache.txt)"
NAV=Source/TarnwickGame
LAUNCH=()
if command -v ccache >/dev/null; then LAUNCH=(ccache); fi
mkdir -p build/tsan/Navigation
"${LAUNCH[@]}" "${CXX:-c++}" -std=c++20 -g -O1 -fsanitize=thread -fno-omit-frame-pointer \
  -I"$NAV/Public" -IEngine/Source/Core/Public \
  "$NAV/Private/AISystem/Navigation/TarnwickTile.cpp" "$NAV/Private/AISystem/Navigation/PurroGridTilePart.cpp" \
  "$NAV/Tests/NavigationTilePartTests.cpp" \
  build/tsan/Engine/Source/TestSupport/libTestSupport.a build/tsan/Engine/Source/Core/libCore.a -lgtest -lpthread \
  -o build/tsan/Navigation/NavigationTilePartTests
TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}" "${RUN[@]}" \
  build/tsan/Navigation/NavigationTilePartTests --gtest_filter='NavigationTilePart*'
