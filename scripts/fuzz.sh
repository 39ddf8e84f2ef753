#!/usr/bin/env bash
# Builds the packet reader fuzz target with clang (libFuzzer, address and undefined-behaviour
# sanitizers) in build/fuzz and runs it for FUZZ_SECONDS seconds (60 by default), from FUZZ_SEED
# (0, the default, lets libFuzzer pick one). Exits non-zero
# when the fuzzer finds a crash; the input that caused it is left in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

BUILD_DIR=build/fuzz
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTW_BUILD_FUZZ=ON -DTW_ENGINE_ONLY=ON -DTW_BUILD_TESTS=OFF -DTW_BUILD_BENCH=OFF \
  >/dev/null
cmake --build "$BUILD_DIR" --target NetPacketReaderFuzz

FUZZER="$BUILD_DIR/Engine/Source/Net/NetPacketReaderFuzz"
CORPUS="$BUILD_DIR/corpus"
ARTIFACTS="$BUILD_DIR/artifacts"
mkdir -p "$CORPUS" "$ARTIFACTS"
# One seed per target, so that each is reached from the first run.
for target in 0 1 2 3; do
  [ -e "$CORPUS/seed-$target" ] || printf "\\x0$target\\x03\\x00\\x00\\x00\\x00\\x00\\x00" >"$CORPUS/seed-$target"
done

"$FUZZER" -max_total_time="${FUZZ_SECONDS:-60}" -seed="${FUZZ_SEED:-0}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$ARTIFACTS/" "$CORPUS"
