#!/bin/sh
# Checks of the world's environment in the program's default run, in a saved-data folder of its own
# that is removed afterwards. Usage: environment.sh <tarnwick> <case>
#   end         the run ends with the environment's state: a new world starts at midnight, so the day
#               cycle shows its night look and the light director's sun stands 20 degrees below the
#               horizon; the director found the terrain for its ground height and warned of nothing;
#               -quiet still prints the line
#   day         the world's clock moved from the command line drives both: set to noon, the run ends with
#               the day look and the sun 20 degrees above the horizon; continued with the clock sped up
#               (ten hours a second for 1.2 s), the clock passes midnight and the run ends at night with
#               the sun below the horizon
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
day)
    expect_status 0 "$SAVED/noon" -seed 5 -world Day -saved "$SAVED/a" -time 0.2 -exec "tw.time.hour 12"
    grep -Eq '^World clock: 0\.500[0-9]* of the day' "$SAVED/noon" || { cat "$SAVED/noon"; fail "the clock was not set to noon"; }
    tail -n 1 "$SAVED/noon" | grep -Eq '^Environment: preset EP_Day, sun elevation (19\.[5-9]|20\.0)$' ||
        { cat "$SAVED/noon"; fail "the run did not end with the environment's noon"; }
    expect_status 0 "$SAVED/night" -continue -world Day -saved "$SAVED/a" -time 1.2 -exec "tw.time.timespeedscale 1000"
    # The last clock line is the run's end: past midnight (the saved noon came back first).
    grep '^World clock: ' "$SAVED/night" | tail -n 1 | grep -Eq '^World clock: 0\.[0-3][0-9]* of the day' ||
        { cat "$SAVED/night"; fail "the sped-up clock did not pass midnight"; }
    tail -n 1 "$SAVED/night" | grep -Eq '^Environment: preset EP_Night, sun elevation -[0-9]+\.[0-9]$' ||
        { cat "$SAVED/night"; fail "the run did not end with the environment's night"; }
    ! grep -E "^LogRZ_?(Heat|Environment|LightDirector)|^LogTemp: Warning" "$SAVED/noon" "$SAVED/night" || fail "the environment warned"
    echo "PASSED"
    ;;
*)
    fail "unknown case '$CASE'"
    ;;
esac
