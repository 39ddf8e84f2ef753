#!/usr/bin/env bash
# Sets up, builds and runs every test. First the network packet reader under the fuzzer for a bounded
# time (a fixed seed, so a run can be repeated; FUZZ_SEED=0 picks one at random) and the engine modules' tests under the sanitizers, then the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
FUZZ_SECONDS="${FUZZ_SECONDS:-60}" FUZZ_SEED="${FUZZ_SEED:-1}" bash scripts/fuzz.sh
cmake --workflow --preset asan
cmake --workflow --preset default
