#!/usr/bin/env bash
# Sets up, builds and runs every test; then the engine modules' tests again under the sanitizers,
# and the network packet reader under the fuzzer for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --workflow --preset default
cmake --workflow --preset asan
FUZZ_SECONDS="${FUZZ_SECONDS:-60}" bash scripts/fuzz.sh
