#!/usr/bin/env bash
# Sets up, builds and runs the game on its defaults: it hosts a new world, creates it with the
# world-creation task collection in Content/Tasks/ and prints the terrain fingerprint (see
# "tarnwick --help" for the options). Extra arguments go to the program. The build uses
# CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set (all cores otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."

step() { echo "== $*" >&2; }

step "set-up: the Debian packages the build needs"
bash scripts/setup.sh
step "configure: build/default"
cmake --preset default >/dev/null
step "build: tarnwick${CMAKE_BUILD_PARALLEL_LEVEL:+ with $CMAKE_BUILD_PARALLEL_LEVEL jobs}"
cmake --build --preset default --target tarnwick ${CMAKE_BUILD_PARALLEL_LEVEL:+--parallel "$CMAKE_BUILD_PARALLEL_LEVEL"}
step "run: build/default/Programs/Tarnwick/tarnwick $*"
exec ./build/default/Programs/Tarnwick/tarnwick "$@"
