#!/bin/sh
# Checks of the front end without a window (-frontend), each run in a scratch folder of its own that
# is removed afterwards. Usage: frontend.sh <tarnwick> <case>
#   shows      the front-end map's flow reaches the press-start screen, a content screen on the menu
#              layer, and the run ends after its time with exit status 0
#   interrupt  a front end left to wait for its player ends on SIGINT, exit status 0
#   options    the options of a world, of hosting or joining and -exec are refused with -frontend
#              (exit status 2), each named
set -u
PROGRAM="$1"
CASE="$2"
SAVED=$(mktemp -d)
RUN_PID=""
trap '[ -n "$RUN_PID" ] && kill "$RUN_PID" 2>/dev/null; rm -rf "$SAVED"' EXIT

. "$(dirname "$0")/common.sh"

case "$CASE" in
shows)
    expect_status 0 "$SAVED/out" -frontend -time 0.5 -saved "$SAVED/data"
    grep -qx "Front-end flow: Try Show Press Start Screen" "$SAVED/out" || { cat "$SAVED/out"; fail "the flow did not wait for the player's start"; }
    grep -qx "Menu screen: FrontendPressStartScreen" "$SAVED/out" || { cat "$SAVED/out"; fail "no press-start screen on the menu layer"; }
    ! grep -q "^Menu screen: FrontendMainScreen" "$SAVED/out" || { cat "$SAVED/out"; fail "the main screen came up without the player's start"; }
    ;;
interrupt)
    "$PROGRAM" -frontend -time 600 -saved "$SAVED/data" >"$SAVED/out" 2>&1 &
    RUN_PID=$!
    TRIES=0
    until grep -q "^Menu screen: " "$SAVED/out"; do
        kill -0 "$RUN_PID" 2>/dev/null || { cat "$SAVED/out"; fail "the run ended before its first screen"; }
        TRIES=$((TRIES + 1))
        [ "$TRIES" -le 300 ] || { cat "$SAVED/out"; fail "no screen within a minute"; }
        sleep 0.2
    done
    kill -INT "$RUN_PID"
    wait "$RUN_PID"
    STATUS=$?
    RUN_PID=""
    [ "$STATUS" -eq 0 ] || { cat "$SAVED/out"; fail "the interrupted front end gave exit status $STATUS, not 0"; }
    ;;
options)
    for OPTION in "-seed 5" "-world Somewhere" "-continue" "-collection WorldCreation" "-frames 10" "-autosave 5" "-host" \
        "-join 127.0.0.1" "-port 7000" "-exec DumpCVars"; do
        NAME=${OPTION%% *}
        # shellcheck disable=SC2086
        expect_status 2 "$SAVED/out" -frontend $OPTION
        grep -qx "tarnwick: $NAME does not go with -frontend (see --help)" "$SAVED/out" || { cat "$SAVED/out"; fail "$OPTION was not refused by name"; }
    done
    expect_status 2 "$SAVED/out" -frontend -seed 5 -host
    grep -qx "tarnwick: -host, -seed do not go with -frontend (see --help)" "$SAVED/out" || { cat "$SAVED/out"; fail "two options were not both named"; }
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
echo PASSED
