#!/bin/sh
# Checks of the content quest "First steps" (two objectives, met by "tw.Debug.Trigger hello" and
# "tw.Debug.Trigger farewell", joined by an And into its end), each in a scratch folder of its own.
# Usage: quests.sh <tarnwick> <case>
#   continue  a new world starts the quest for the player's gnome; a debug message that is neither
#             objective's changes nothing, "hello" meets the first; -continue brings the state back
#             from the save as it was (not started again), and "farewell" then completes the quest,
#             which a further -continue keeps completed
#   joined    a joined client prints the quest state the host replicated to it, the host's "hello"
#             objective done among it
set -u
PROGRAM="$1"
CASE="$2"
OUT=$(mktemp -d)
HOST_PID=""
cleanup() {
    [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$OUT"
}
trap cleanup EXIT

. "$(dirname "$0")/common.sh"

STARTED="^Quest Quests.FirstSteps 'First steps': active; Say hello: active; Say farewell: active$"
HALFWAY="^Quest Quests.FirstSteps 'First steps': active; Say hello: done; Say farewell: active$"
COMPLETED="^Quest Quests.FirstSteps 'First steps': completed; Say hello: done; Say farewell: done$"

# Fails unless the output $1 holds exactly one quest line, matching $2.
expect_quest() {
    [ "$(grep -c '^Quest ' "$1")" -eq 1 ] || { cat "$1"; fail "not one quest line in $(basename "$1")"; }
    grep -q "$2" "$1" || { grep '^Quest ' "$1"; fail "the quest line of $(basename "$1") is not the one expected: $2"; }
}

case "$CASE" in
continue)
    expect_status 0 "$OUT/started" -seed 4242 -world Quests -saved "$OUT/a"
    expect_quest "$OUT/started" "$STARTED"
    rm -rf "$OUT/a"
    expect_status 0 "$OUT/first" -seed 4242 -world Quests -saved "$OUT/a" -exec "tw.Debug.Trigger hi" -exec "tw.Debug.Trigger hello"
    expect_quest "$OUT/first" "$HALFWAY"
    grep -q '"Quests.FirstSteps"' "$OUT/a/SaveGames/Quests"/AutoSave_*/AutoSave_*.json || fail "no save holds the quest"
    expect_status 0 "$OUT/second" -continue -saved "$OUT/a"
    grep -q '^Save loaded: ' "$OUT/second" || fail "no save was loaded"
    expect_quest "$OUT/second" "$HALFWAY"
    expect_status 0 "$OUT/third" -continue -saved "$OUT/a" -exec "tw.Debug.Trigger farewell"
    expect_quest "$OUT/third" "$COMPLETED"
    expect_status 0 "$OUT/fourth" -continue -saved "$OUT/a"
    expect_quest "$OUT/fourth" "$COMPLETED"
    ;;
joined)
    "$PROGRAM" -quiet -host -port 0 -seed 11 -time 30 -saved "$OUT/host-saved" -exec "tw.Debug.Trigger hello" >"$OUT/host" 2>&1 &
    HOST_PID=$!
    TRIES=0
    until grep -q '^Hosting on UDP port ' "$OUT/host" 2>/dev/null; do
        TRIES=$((TRIES + 1))
        [ "$TRIES" -le 100 ] || { cat "$OUT/host"; fail "the host did not start"; }
        sleep 0.1
    done
    PORT=$(sed -n 's/^Hosting on UDP port \([0-9]*\)$/\1/p' "$OUT/host")
    expect_status 0 "$OUT/client" -quiet -join "127.0.0.1:$PORT" -time 3 -saved "$OUT/client-saved"
    expect_quest "$OUT/client" "$HALFWAY"
    kill "$HOST_PID"
    wait "$HOST_PID"
    STATUS=$?
    HOST_PID=""
    [ "$STATUS" -eq 0 ] || { cat "$OUT/host"; fail "the host gave exit status $STATUS"; }
    expect_quest "$OUT/host" "$HALFWAY"
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
echo "passed"
