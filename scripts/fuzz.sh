#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour sanitizers) in
# build/fuzz and runs each for FUZZ_SECONDS seconds (60 by default), from FUZZ_SEED (0, the default,
# lets libFuzzer pick one): the packet reader, the net driver, then the save document reader. Exits non-zero when a
# fuzzer finds a crash or a hang; the input that caused it is left in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

BUILD_DIR=build/fuzz
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTW_BUILD_FUZZ=ON -DTW_ENGINE_ONLY=ON -DTW_BUILD_TESTS=OFF -DTW_BUILD_BENCH=OFF \
  >/dev/null
cmake --build "$BUILD_DIR" --target NetPacketReaderFuzz NetDriverFuzz SaveDocumentReaderFuzz

ARTIFACTS="$BUILD_DIR/artifacts"
mkdir -p "$ARTIFACTS"

run_fuzzer() {
  local fuzzer="$1" corpus="$2"
  "$fuzzer" -max_total_time="${FUZZ_SECONDS:-60}" -seed="${FUZZ_SEED:-0}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$ARTIFACTS/" "$corpus"
}

# The packet reader: one seed per target, so that each is reached from the first run.
CORPUS="$BUILD_DIR/corpus"
mkdir -p "$CORPUS"
for target in 0 1 2 3; do
  [ -e "$CORPUS/seed-$target" ] || printf "\\x0$target\\x03\\x00\\x00\\x00\\x00\\x00\\x00" >"$CORPUS/seed-$target"
done
[ -e "$CORPUS/seed-hello" ] || TW_FUZZ_WRITE_SEEDS="$CORPUS" "$BUILD_DIR/Engine/Source/Net/NetPacketReaderFuzz" -runs=0 "$CORPUS" >/dev/null 2>&1
run_fuzzer "$BUILD_DIR/Engine/Source/Net/NetPacketReaderFuzz" "$CORPUS"

# The net driver: bunches both ways over a joined session, from the corpus kept in the repository
# (seeds a real session sent, and what earlier runs found); new finds stay in the build folder.
DRIVER_CORPUS="$BUILD_DIR/corpus-net-driver"
mkdir -p "$DRIVER_CORPUS"
cp -n Engine/Source/Engine/Fuzz/corpus/* "$DRIVER_CORPUS/"
run_fuzzer "$BUILD_DIR/Engine/Source/Engine/NetDriverFuzz" "$DRIVER_CORPUS"

# The save document reader: seeded with a well-formed document that the target writes itself.
SAVE_FUZZER="$BUILD_DIR/Plugins/RZSaveLoad/Source/RZSaveLoad/SaveDocumentReaderFuzz"
SAVE_CORPUS="$BUILD_DIR/corpus-save-document"
mkdir -p "$SAVE_CORPUS"
[ -e "$SAVE_CORPUS/seed-document" ] || TW_FUZZ_WRITE_SEED="$SAVE_CORPUS/seed-document" "$SAVE_FUZZER" -runs=0 "$SAVE_CORPUS" >/dev/null 2>&1
run_fuzzer "$SAVE_FUZZER" "$SAVE_CORPUS"
