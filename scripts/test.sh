#!/usr/bin/env bash
# Sets up, builds and runs every test, one step after another: the fuzz targets (network packets, the
# net driver, save documents and save loads) for a bounded time each (a fixed seed, so a run can be
# repeated; FUZZ_SEED=0 picks one at random), the threading tests under the thread sanitizer, the
# tests of every module under the address and undefined-behaviour sanitizers, then the program's runs
# on the default (optimised) build, which also builds the benchmarks.
# Builds and test runs use CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set (all cores otherwise).
# Each step's time is shown when it ends. With TW_REMOVE_CHECKED_BUILDS=1 (as CI runs it), the fuzz,
# thread-sanitizer and address-sanitizer builds are removed once their step has passed, so the disk
# holds one build at a time; a failed step keeps its build (and the fuzzers' artifacts) to look at.
set -euo pipefail
cd "$(dirname "$0")/.."

STEP=""
STEP_START=$SECONDS
step() {
    [ -z "$STEP" ] || echo "== $STEP: $((SECONDS - STEP_START)) s" >&2
    STEP="$*"
    STEP_START=$SECONDS
    [ -z "$STEP" ] || echo "== $STEP" >&2
}
JOBS=${CMAKE_BUILD_PARALLEL_LEVEL:+--parallel "$CMAKE_BUILD_PARALLEL_LEVEL"}
checked() {
    echo "== build/$1 took $(du -sh "build/$1" | cut -f1) on disk" >&2
    if [ "${TW_REMOVE_CHECKED_BUILDS:-0}" = 1 ]; then
        rm -rf "build/$1"
    fi
}

# What the tests leave behind is checked at the end: the project's Saved/ and the system's temporary
# folder as they were before (their entries listed now).
TMP_FOLDER="${TMPDIR:-/tmp}"
SAVED_BEFORE=$(find Saved -mindepth 1 2>/dev/null | sort || true)
TMP_BEFORE=$(ls -A "$TMP_FOLDER" 2>/dev/null | sort || true)

step "set-up: the Debian packages the build needs"
bash scripts/setup.sh
step "fuzz: the packet reader, the net driver, the save document reader and the save load, ${FUZZ_SECONDS:-45} s each, and the behaviour-tree snapshot packet, console resolution, recipe list and bounded binary readers, the quest and dialogue asset loaders and the world debugger's report decoder and transport reassembly, ${BT_FUZZ_SECONDS:-5} s, ${FUZZ_CONSOLE_SECONDS:-5} s, ${FUZZ_RECIPE_SECONDS:-5} s, ${FUZZ_BINARY_SECONDS:-5} s, ${FUZZ_QUEST_SECONDS:-5} s, ${FUZZ_DIALOGUE_SECONDS:-5} s, ${FUZZ_WORLD_DEBUG_SECONDS:-5} s and ${FUZZ_TRANSPORT_SECONDS:-5} s"
FUZZ_SECONDS="${FUZZ_SECONDS:-45}" FUZZ_SEED="${FUZZ_SEED:-1}" FUZZ_JOBS="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" bash scripts/fuzz.sh
checked fuzz
step "tsan: the threading tests (every module's Tests/Threads/) under the thread sanitizer"
JOBS="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" bash scripts/tsan.sh
checked tsan
# Under the sanitizers: every test but the runs of the program (label "program"), which run next on the
# optimised build a player runs; that build also builds every benchmark. Each test runs once.
step "configure: asan"
cmake --preset asan >/dev/null
step "build: asan"
# shellcheck disable=SC2086
cmake --build --preset asan $JOBS
step "test: asan (all but the program's runs)"
# shellcheck disable=SC2086
ctest --preset asan $JOBS -LE program
checked asan
step "configure: default"
cmake --preset default >/dev/null
step "build: default (the program, what its runs use, the benchmarks)"
# shellcheck disable=SC2086
cmake --build --preset default $JOBS --target ProgramRuns Benchmarks
step "test: default (the program's runs)"
# shellcheck disable=SC2086
ctest --preset default $JOBS -L program
step "clean: the project's Saved/ and $TMP_FOLDER hold what they held before the tests"
SAVED_LEFT=$(comm -13 <(echo "$SAVED_BEFORE") <(find Saved -mindepth 1 2>/dev/null | sort || true) | sed '/^$/d')
TMP_LEFT=$(comm -13 <(echo "$TMP_BEFORE") <(ls -A "$TMP_FOLDER" 2>/dev/null | sort || true) | sed '/^$/d')
[ -z "$SAVED_LEFT" ] || { echo "The tests left in the project's Saved/:" >&2; echo "$SAVED_LEFT" | head -n 40 >&2; }
[ -z "$TMP_LEFT" ] || { echo "The tests left in $TMP_FOLDER:" >&2; echo "$TMP_LEFT" | head -n 40 >&2; }
# (Said always; with TW_CLEAN_STRICT=1 anything left fails the command.)
if [ -n "$SAVED_LEFT$TMP_LEFT" ] && [ "${TW_CLEAN_STRICT:-0}" = 1 ]; then exit 1; fi
step ""
echo "== all steps: $SECONDS s" >&2
