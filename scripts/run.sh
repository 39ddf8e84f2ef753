#!/usr/bin/env bash
# Sets up, builds and runs the game on its defaults: it hosts a new world, creates it with the
# world-creation task collection in Content/Tasks/ and prints the terrain fingerprint (see
# "tarnwick --help" for the options). Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target tarnwick
exec ./build/default/Programs/Tarnwick/tarnwick "$@"
