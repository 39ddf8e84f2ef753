#!/usr/bin/env bash
# Sets up, builds and runs every test; then the engine modules' tests again under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --workflow --preset default
cmake --workflow --preset asan
