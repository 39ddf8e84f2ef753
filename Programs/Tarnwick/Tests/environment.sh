#!/bin/sh
# Checks of the world's environment in the program's default run, in a saved-data folder of its own
# that is removed afterwards. Usage: environment.sh <tarnwick> <case>
#   end         the run ends with the environment's state: a new world starts at midnight, so the day
#               cycle shows its night look and the light director's sun stands 20 degrees below the
#               horizon; the director found the terrain for its ground height and warned of nothing;
#               -quiet still prints the line
# Every run's exit status is checked: 0 on success.
set -u
PROGRAM="$1"
CASE="$2"
SAVED=$(mktemp -d)
trap 'rm -rf "$SAVED"' EXIT

. "$(dirname "$0")/common.sh"

case "$CASE" in
end)
    expect_status 0 "$SAVED/out" -seed 1234 -world Lit -saved "$SAVED/a"
    tail -n 1 "$SAVED/out" | grep -Eq '^Environment: preset EP_Night, sun elevation -(19\.[5-9]|20\.0)$' ||
        { cat "$SAVED/out"; fail "the run did not end with the environment's night"; }
    grep -q "TrackingSource bound to VoxelWorld='VoxelWorld_1'" "$SAVED/out" || fail "the light director did not find the terrain"
    ! grep -E "(^|: )Warning: " "$SAVED/out" || fail "the run printed warnings"
    expect_status 0 "$SAVED/quiet" -quiet -continue -world Lit -saved "$SAVED/a"
    tail -n 1 "$SAVED/quiet" | grep -Eq '^Environment: preset EP_Night, sun elevation -(19\.[5-9]|20\.0)$' ||
        { cat "$SAVED/quiet"; fail "-quiet did not end with the environment's state"; }
    echo "PASSED"
    ;;
*)
    fail "unknown case '$CASE'"
    ;;
esac
