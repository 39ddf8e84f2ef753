#!/bin/sh
# Automated test runs (-gauntlet <controller>), each on a project of its own: a copy of the source
# project's content and configuration with the case's test settings (Content/Gauntlet/Checks.json)
# and its script checks (Content/Scripts/GauntletChecks.as), removed afterwards. Every run's exit
# status is checked: 0 when every test passed, 255 (the controller's -1) at the first failure.
# Usage: gauntlet.sh <tarnwick> <source folder> <case>
#   pass        two checks that pass: both run, in order, and the run exits 0
#   fail        a check that fails (and then says it passed): the run exits 255, the failure's reason
#               logged, the later success ignored and the check after it never run
#   timeout     a check that never finishes fails on its time limit: 255
#   benchmark   a benchmark's check runs for its time and passes (0); its CSV capture and trace file
#               are written under the saved folder's Profiling/
#   invalid     an entry with no time limit: 255, naming what is wrong
#   empty       no tests at all: 255 at once
#   unknown     a controller that does not exist: 255
#   unfinished  the world's playing time ends before the check does: the run fails (1)
set -u
PROGRAM="$1"
SOURCE="$2"
CASE="$3"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-gauntlet-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

. "$(dirname "$0")/common.sh"

# The project of the case: the source's content and configuration, the checks and the settings of
# the controller $1 with the tests $2 (JSON array entries).
make_project() {
    mkdir -p "$WORK/Project"
    cp -r "$SOURCE/Content" "$SOURCE/Config" "$WORK/Project/" || fail "could not copy the project"
    mkdir -p "$WORK/Project/Content/Gauntlet"
    cat >"$WORK/Project/Content/Scripts/GauntletChecks.as" <<'EOF'
// Checks the automated test runs of the program's tests run.
class UPassCheck : UTarnwickGauntletStateTest
{
    void ReceiveBeginTest() override { Log("Gauntlet check: pass began"); TestFinished(true, "the world is there"); }
}
class UFailCheck : UTarnwickGauntletStateTest
{
    void ReceiveBeginTest() override
    {
        Log("Gauntlet check: fail began");
        TestFinished(false, "the check failed");
        TestFinished(true, "the check passed after all");
    }
}
class UIdleCheck : UTarnwickGauntletStateTest
{
    void ReceiveBeginTest() override { Log("Gauntlet check: idle began"); }
}
EOF
    cat >"$WORK/Project/Content/Gauntlet/Checks.json" <<EOF
{
  "Class": "/Script/TarnwickGame.TarnwickGauntletControllerSettings",
  "Properties": {
    "OwningGauntlet": "/Script/TarnwickGame.$1",
    "GauntletControllerData": [$2]
  }
}
EOF
}

# A test of the world's map with the check class $1 and the time limit $2.
entry() {
    printf '{"World": "/Game/Maps/TarnwickWorld.TarnwickWorld", "StateTest": "/Script/Angelscript/GauntletChecks.%s", "MaxTimeInStateSeconds": %s}' "$1" "$2"
}

# Runs the controller $2 on the case's project; the status must be $1, the output in $WORK/out.
run() {
    WANT="$1"
    shift
    expect_status "$WANT" "$WORK/out" -project "$WORK/Project" -seed 7 -saved "$WORK/Saved" -gauntlet "$@"
}

has() {
    grep -q "$1" "$WORK/out" || { cat "$WORK/out"; fail "the run did not log: $1"; }
}

lacks() {
    ! grep -q "$1" "$WORK/out" || { cat "$WORK/out"; fail "the run logged: $1"; }
}

COLLECT=RZ_GauntletController_CollectPSO
case "$CASE" in
pass)
    make_project "$COLLECT" "$(entry PassCheck 5), $(entry PassCheck 5)"
    run 0 "$COLLECT"
    [ "$(grep -c 'Gauntlet check: pass began' "$WORK/out")" -eq 2 ] || { cat "$WORK/out"; fail "both checks did not run"; }
    has "EndTest: RZ_GauntletController_CollectPSO_0 ExitCode: 0 Reason: TestFinished: the world is there"
    has "Skipping profiling"
    ;;
fail)
    make_project "$COLLECT" "$(entry FailCheck 5), $(entry PassCheck 5)"
    run 255 "$COLLECT"
    has "ExitCode: -1 Reason: TestFailed: the check failed"
    lacks "the check passed after all"
    lacks "Gauntlet check: pass began"
    ;;
timeout)
    make_project "$COLLECT" "$(entry IdleCheck 1)"
    run 255 "$COLLECT"
    has "Gauntlet check: idle began"
    has "ExitCode: -1 Reason: TestFailed: Max time reached"
    ;;
benchmark)
    make_project TarnwickGauntletController_Benchmark "$(entry IdleCheck 1), $(entry PassCheck 5)"
    run 0 TarnwickGauntletController_Benchmark
    has "TestFinished: Max time reached"
    has "Gauntlet check: pass began"
    has "TarnwickGauntletController_Benchmark_0: Stopping the profiler"
    ls "$WORK/Saved/Profiling/CSV/TarnwickGauntletController_Benchmark_"*.csv >/dev/null 2>&1 || { find "$WORK/Saved" -maxdepth 3; fail "no CSV capture"; }
    ls "$WORK/Saved/Profiling/Traces/TarnwickGauntletController_Benchmark_"*.utrace >/dev/null 2>&1 || { find "$WORK/Saved" -maxdepth 3; fail "no trace file"; }
    ;;
invalid)
    make_project "$COLLECT" "$(entry PassCheck 0)"
    run 255 "$COLLECT"
    has "MaxTimeInStateSeconds not larger than zero!"
    has "Reason: Invalid NextTestData"
    lacks "Gauntlet check: pass began"
    ;;
empty)
    make_project "$COLLECT" ""
    run 255 "$COLLECT"
    has "ExitCode: -1 Reason: No tests to run"
    ;;
unknown)
    make_project "$COLLECT" "$(entry PassCheck 5)"
    run 255 NoSuchController
    has "no test controller named 'NoSuchController'"
    ;;
unfinished)
    make_project "$COLLECT" "$(entry IdleCheck 600)"
    run 1 "$COLLECT" -time 1
    has "^tarnwick: the test controller RZ_GauntletController_CollectPSO did not end its run$"
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
echo "PASSED"
