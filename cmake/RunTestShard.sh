#!/bin/sh
# Runs one shard of a test executable: its tests (one name per line in LIST) in one process, in an
# order shuffled with SEED, so a test that leans on another's state (a saved file, a setting, a
# registered object) fails instead of passing by luck of the order.
#
#   sh RunTestShard.sh <test executable> <LIST> <SEED>
#
# When the shard fails, each of its tests runs again alone, so the failure names its test; a shard
# that fails while each of its tests passes alone has tests that lean on each other.
EXE="$1"
LIST="$2"
SEED="$3"
FILTER=$(paste -sd: "$LIST")
[ -n "$FILTER" ] || { echo "no tests in $LIST"; exit 1; }
"$EXE" --gtest_filter="$FILTER" --gtest_shuffle --gtest_random_seed="$SEED" --gtest_brief=1
STATUS=$?
[ "$STATUS" -eq 0 ] && exit 0

echo "== the shard failed (exit status $STATUS); its tests again, one by one:"
LOG=$(mktemp) || exit 1
trap 'rm -f "$LOG"' EXIT
ALONE=0
while IFS= read -r TEST; do
    [ -n "$TEST" ] || continue
    if ! "$EXE" --gtest_filter="$TEST" --gtest_brief=1 >"$LOG" 2>&1; then
        echo "== FAILED alone: $TEST"
        cat "$LOG"
        ALONE=1
    fi
done <"$LIST"
if [ "$ALONE" -eq 0 ]; then
    echo "== each test of the shard passes alone: one of them leans on another's state;"
    echo "   run them together with: $EXE --gtest_filter=\"\$(paste -sd: $LIST)\" --gtest_shuffle --gtest_random_seed=$SEED"
fi
exit 1
