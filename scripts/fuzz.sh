#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour sanitizers) in
# build/fuzz and runs each for FUZZ_SECONDS seconds (60 by default), from FUZZ_SEED (0, the default,
# lets libFuzzer pick one), side by side: the packet reader (started from the corpus kept in
# Engine/Source/Net/Fuzz/corpus, with the dictionary beside it), the net driver (started from the
# corpus kept in Engine/Source/Engine/Fuzz/corpus), the save document reader and the whole save load (SaveLoadFuzz,
# started from the corpus kept in Plugins/RZSaveLoad/Source/RZSaveLoad/Fuzz/Corpus), and, for a few seconds each,
# the behaviour-tree snapshot packet reader (BT_FUZZ_SECONDS, 5 by default; corpus in
# Plugins/RZBehaviorTree/Source/RZBehaviorTree/Fuzz/Corpus), the console's input resolution
# (FUZZ_CONSOLE_SECONDS, 5 by default; ConsoleResolveFuzz), the recipe list reader (FUZZ_RECIPE_SECONDS, 5 by
# default; RecipeListReaderFuzz, corpus in Source/TarnwickConstruction/Fuzz/Corpus) and Core's bounded binary
# reader (FUZZ_BINARY_SECONDS, 5 by default; BoundedBinaryReaderFuzz, corpus in Engine/Source/Core/Fuzz/Corpus), and the
# quest and dialogue asset loaders (FUZZ_QUEST_SECONDS and FUZZ_DIALOGUE_SECONDS, 5 by default; QuestAssetLoaderFuzz and
# DialogueAssetLoaderFuzz, corpora in the Fuzz/Corpus folders of VorbyQuestEditorRuntime and RZDialogue, graphs whose
# nodes lead back to themselves among the seeds), the world debugger's report decoder (FUZZ_WORLD_DEBUG_SECONDS, 5 by
# default; WorldDebugReportDecoderFuzz, corpus in Plugins/RZWorldDebug/Source/RZWorldDebug/Fuzz/Corpus), and its report
# reassembly from a peer's chunks (FUZZ_TRANSPORT_SECONDS, 5 by default; TransportReassemblyFuzz, corpus in
# Plugins/RZWorldDebug/Source/RZWorldDebug/Fuzz/TransportReassembly/Corpus).
# Exits non-zero when a fuzzer finds a crash or a hang; the input that caused it is left in build/fuzz/artifacts/.
# Builds with FUZZ_JOBS parallel jobs (4 by default). On a fresh machine, run scripts/setup.sh first
# (scripts/test.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=build/fuzz
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTW_BUILD_FUZZ=ON -DTW_ENGINE_ONLY=ON -DTW_BUILD_TESTS=OFF -DTW_BUILD_BENCH=OFF \
  >/dev/null
cmake --build "$BUILD_DIR" -j "${FUZZ_JOBS:-4}" --target NetPacketReaderFuzz NetDriverFuzz SaveDocumentReaderFuzz SaveLoadFuzz \
  SnapshotPacketReaderFuzz ConsoleResolveFuzz RecipeListReaderFuzz BoundedBinaryReaderFuzz QuestAssetLoaderFuzz DialogueAssetLoaderFuzz \
  TransportReassemblyFuzz
cmake --build "$BUILD_DIR" -j "${FUZZ_JOBS:-4}" --target WorldDebugReportDecoderFuzz

ARTIFACTS="$BUILD_DIR/artifacts"
mkdir -p "$ARTIFACTS"

# The fuzzers run side by side, each on one core, its output in $LOGS/<fuzzer>.log; finish_fuzzers
# waits for them all, shows each one's final statistics (its whole output when it failed) and fails
# when any of them did.
LOGS="$BUILD_DIR/logs"
mkdir -p "$LOGS"
PIDS=()
NAMES=()
run_fuzzer() {
  local fuzzer="$1"
  shift
  local name
  name=$(basename "$fuzzer")
  "$fuzzer" -max_total_time="${FUZZ_SECONDS:-60}" -seed="${FUZZ_SEED:-0}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$ARTIFACTS/" "$@" >"$LOGS/$name.log" 2>&1 &
  PIDS+=($!)
  NAMES+=("$name")
}
finish_fuzzers() {
  local failed=0 i
  for i in "${!PIDS[@]}"; do
    if wait "${PIDS[$i]}"; then
      echo "== ${NAMES[$i]}: no crash or hang"
      grep -E '^(Done |stat::)' "$LOGS/${NAMES[$i]}.log" || true
    else
      echo "== ${NAMES[$i]} FAILED (input in $ARTIFACTS/):"
      cat "$LOGS/${NAMES[$i]}.log"
      failed=1
    fi
  done
  return "$failed"
}

# The save document reader's seed, written before any fuzzer starts.
SAVE_FUZZER="$BUILD_DIR/Plugins/RZSaveLoad/Source/RZSaveLoad/SaveDocumentReaderFuzz"
SAVE_CORPUS="$BUILD_DIR/corpus-save-document"
mkdir -p "$SAVE_CORPUS"
[ -e "$SAVE_CORPUS/seed-document" ] || TW_FUZZ_WRITE_SEED="$SAVE_CORPUS/seed-document" "$SAVE_FUZZER" -runs=0 "$SAVE_CORPUS" >/dev/null 2>&1

# The packet reader: from the corpus kept in the repository (structured seeds for each target, written
# by TW_FUZZ_WRITE_SEEDS=<folder> NetPacketReaderFuzz -runs=0, and what earlier runs reached) and its
# dictionary; new inputs go to the build's corpus, the repository's is only read.
CORPUS="$BUILD_DIR/corpus"
mkdir -p "$CORPUS"
run_fuzzer "$BUILD_DIR/Engine/Source/Net/NetPacketReaderFuzz" -dict=Engine/Source/Net/Fuzz/PacketReader.dict "$CORPUS" \
  Engine/Source/Net/Fuzz/corpus

# The net driver: bunches both ways over a joined session, from the corpus kept in the repository
# (seeds a real session sent, and what earlier runs found); new inputs go to the build's corpus.
DRIVER_CORPUS="$BUILD_DIR/corpus-net-driver"
mkdir -p "$DRIVER_CORPUS"
run_fuzzer "$BUILD_DIR/Engine/Source/Engine/NetDriverFuzz" "$DRIVER_CORPUS" Engine/Source/Engine/Fuzz/corpus

# The save document reader: seeded with a well-formed document that the target writes itself.
run_fuzzer "$SAVE_FUZZER" -max_len=1048576 "$SAVE_CORPUS"

# The whole load, and a save followed by its load: inputs up to 1 MiB; new inputs go to the build's
# corpus, the repository's corpus is only read.
LOAD_FUZZER="$BUILD_DIR/Plugins/RZSaveLoad/Source/RZSaveLoad/SaveLoadFuzz"
LOAD_CORPUS="$BUILD_DIR/corpus-save-load"
mkdir -p "$LOAD_CORPUS"
run_fuzzer "$LOAD_FUZZER" -max_len=1048576 "$LOAD_CORPUS" Plugins/RZSaveLoad/Source/RZSaveLoad/Fuzz/Corpus/SaveLoad

# The behaviour-tree snapshot packet reader: a few seconds from the corpus kept in the repository (seeds
# written by TW_FUZZ_WRITE_SEEDS=<folder> SnapshotPacketReaderFuzz -runs=0); new inputs go to the build's
# corpus. Its time is its own (BT_FUZZ_SECONDS, 5 by default), so the other targets keep theirs.
SNAPSHOT_CORPUS="$BUILD_DIR/corpus-bt-snapshot"
mkdir -p "$SNAPSHOT_CORPUS"
run_fuzzer "$BUILD_DIR/Plugins/RZBehaviorTree/Source/RZBehaviorTree/SnapshotPacketReaderFuzz" \
  -max_total_time="${BT_FUZZ_SECONDS:-5}" -max_len=65536 "$SNAPSHOT_CORPUS" \
  Plugins/RZBehaviorTree/Source/RZBehaviorTree/Fuzz/Corpus
# The console's input resolution and argument conversion over typed lines, for FUZZ_CONSOLE_SECONDS
# (5 by default), from the corpus kept in the repository; new inputs go to the build's corpus.
CONSOLE_CORPUS="$BUILD_DIR/corpus-console-resolve"
mkdir -p "$CONSOLE_CORPUS"
run_fuzzer "$BUILD_DIR/Plugins/RZDeveloperConsole/Source/RZDeveloperConsole/ConsoleResolveFuzz" -max_len=4200 \
  -max_total_time="${FUZZ_CONSOLE_SECONDS:-5}" "$CONSOLE_CORPUS" Plugins/RZDeveloperConsole/Source/RZDeveloperConsole/Fuzz/Corpus
# The recipe list reader over server updates, for FUZZ_RECIPE_SECONDS (5 by default), from the corpus kept
# in the repository (seeds written by TW_FUZZ_WRITE_SEEDS=<folder> RecipeListReaderFuzz -runs=0); new inputs
# go to the build's corpus.
RECIPE_CORPUS="$BUILD_DIR/corpus-recipe-list"
mkdir -p "$RECIPE_CORPUS"
run_fuzzer "$BUILD_DIR/Source/TarnwickConstruction/Fuzz/RecipeListReaderFuzz" -max_len=8192 \
  -max_total_time="${FUZZ_RECIPE_SECONDS:-5}" "$RECIPE_CORPUS" Source/TarnwickConstruction/Fuzz/Corpus
# Core's bounded binary reader over scripts of reads, for FUZZ_BINARY_SECONDS (5 by default), from the corpus
# kept in the repository (seeds written by TW_FUZZ_WRITE_SEEDS=<folder> BoundedBinaryReaderFuzz -runs=0); new
# inputs go to the build's corpus.
BINARY_CORPUS="$BUILD_DIR/corpus-bounded-binary"
mkdir -p "$BINARY_CORPUS"
run_fuzzer "$BUILD_DIR/Engine/Source/Core/BoundedBinaryReaderFuzz" -max_len=4096 \
  -max_total_time="${FUZZ_BINARY_SECONDS:-5}" "$BINARY_CORPUS" Engine/Source/Core/Fuzz/Corpus
# The quest and dialogue asset loaders over JSON documents, for FUZZ_QUEST_SECONDS and FUZZ_DIALOGUE_SECONDS (5 by
# default), from the corpora kept in the repository (seeds written by TW_FUZZ_WRITE_SEEDS=<folder> <target> -runs=0);
# new inputs go to the build's corpora.
QUEST_CORPUS="$BUILD_DIR/corpus-quest-asset"
mkdir -p "$QUEST_CORPUS"
run_fuzzer "$BUILD_DIR/Plugins/VorbyQuestEditor/Source/VorbyQuestEditorRuntime/QuestAssetLoaderFuzz" -max_len=65536 \
  -max_total_time="${FUZZ_QUEST_SECONDS:-5}" "$QUEST_CORPUS" Plugins/VorbyQuestEditor/Source/VorbyQuestEditorRuntime/Fuzz/Corpus
DIALOGUE_CORPUS="$BUILD_DIR/corpus-dialogue-asset"
mkdir -p "$DIALOGUE_CORPUS"
run_fuzzer "$BUILD_DIR/Plugins/RZDialogue/Source/RZDialogue/DialogueAssetLoaderFuzz" -max_len=65536 \
  -max_total_time="${FUZZ_DIALOGUE_SECONDS:-5}" "$DIALOGUE_CORPUS" Plugins/RZDialogue/Source/RZDialogue/Fuzz/Corpus
# The world debugger's report decoder over reports from a host, for FUZZ_WORLD_DEBUG_SECONDS (5 by default), from the
# corpus kept in the repository (seeds written by TW_FUZZ_WRITE_SEEDS=<folder> WorldDebugReportDecoderFuzz -runs=0);
# new inputs go to the build's corpus. No single allocation may pass 64 MiB (the decode budget is 24 MiB).
REPORT_CORPUS="$BUILD_DIR/corpus-world-debug-report"
mkdir -p "$REPORT_CORPUS"
run_fuzzer "$BUILD_DIR/Plugins/RZWorldDebug/Source/RZWorldDebug/Fuzz/WorldDebugReportDecoderFuzz" -max_len=65536 -malloc_limit_mb=64 \
  -max_total_time="${FUZZ_WORLD_DEBUG_SECONDS:-5}" "$REPORT_CORPUS" Plugins/RZWorldDebug/Source/RZWorldDebug/Fuzz/Corpus
# The world debugger's report reassembly over sequences of a peer's chunks, for FUZZ_TRANSPORT_SECONDS (5 by default),
# from the corpus kept in the repository (whole, split, repeated, reordered, expired and out-of-bounds transfers); new
# inputs go to the build's corpus.
TRANSPORT_CORPUS="$BUILD_DIR/corpus-transport-reassembly"
mkdir -p "$TRANSPORT_CORPUS"
run_fuzzer "$BUILD_DIR/Plugins/RZWorldDebug/Source/RZWorldDebug/Fuzz/TransportReassembly/TransportReassemblyFuzz" -max_len=65536 \
  -max_total_time="${FUZZ_TRANSPORT_SECONDS:-5}" "$TRANSPORT_CORPUS" Plugins/RZWorldDebug/Source/RZWorldDebug/Fuzz/TransportReassembly/Corpus
finish_fuzzers
