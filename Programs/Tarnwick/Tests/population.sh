#!/bin/sh
# Checks of what the default run's population line says about the encounters and the campsites,
# each case in a saved-data folder of its own that is removed afterwards.
# Usage: population.sh <tarnwick> <case>
#   encounters  every streamed-in campsite has its hare encounter: the spawner composes a buck and two
#               hares from the budget table (characters requested by their tags) and they spawn at its
#               spawn point; the line counts them by kind. A continued run spawns them again, once
#               (encounter characters are not saved).
#   campsite    the one active gnome camp holds its two lanterns and its gnome: the identity Bramble
#               is offered at the gnome's seat and its avatar sits there, in the new run and in the
#               continued one (the identity comes back from the save)
set -u
PROGRAM="$1"
CASE="$2"
SAVED=$(mktemp -d)
trap 'rm -rf "$SAVED"' EXIT

. "$(dirname "$0")/common.sh"

# The encounters part of a run's population line: "<encounters> <characters> <kinds>".
encounters_of() {
    sed -n 's/^Population: [0-9]* records, [0-9]* actors around players, \([0-9]*\) encounters\{0,1\} of \([0-9]*\) characters\{0,1\} (\(.*\)), [0-9]* campsites\{0,1\}.*$/\1 \2 \3/p' "$1" | head -n 1
}

case "$CASE" in
encounters)
    expect_status 0 "$SAVED/first" -seed 4242 -world Encounters -saved "$SAVED/a"
    grep '^Population: ' "$SAVED/first"
    PART=$(encounters_of "$SAVED/first")
    [ -n "$PART" ] || fail "the population line counts no encounter characters"
    set -- $PART
    ENCOUNTERS="$1"
    [ "$ENCOUNTERS" -ge 1 ] || fail "no encounter spawned"
    # Budget 5 of the first tier: the buck (cost 3, its class limited to one) first, then two hares
    # (cost 1 each, the budget held back for the required three characters).
    [ "$PART" = "$ENCOUNTERS $((ENCOUNTERS * 3)) Character.Wildlife.Buck $ENCOUNTERS, Character.Wildlife.Hare $((ENCOUNTERS * 2))" ] ||
        fail "the encounters are '$PART', not a buck and two hares each"
    expect_status 0 "$SAVED/second" -continue -saved "$SAVED/a"
    grep -q '^Save loaded: ' "$SAVED/second" || fail "no save was loaded"
    [ "$(encounters_of "$SAVED/second")" = "$PART" ] || fail "the continued run's encounters are '$(encounters_of "$SAVED/second")', not '$PART'"
    ! grep -q 'Error' "$SAVED/first" "$SAVED/second" || fail "the runs logged errors"
    echo "PASSED"
    ;;
campsite)
    expect_status 0 "$SAVED/first" -seed 4242 -world Campsite -saved "$SAVED/a"
    grep '^Population: ' "$SAVED/first"
    # The identity was made from its content class (it names its avatar class) and saved.
    grep -q '"Data":\["Gnome","Bramble"\]' "$SAVED/a/SaveGames/Campsite"/AutoSave_*/AutoSave_*.json ||
        fail "no save holds the campsite gnome's identity"
    expect_status 0 "$SAVED/second" -continue -saved "$SAVED/a"
    for RUN in first second; do
        grep -q '^Population: .*, 1 campsite (Campsite.Kind.GnomeCamp 1) with 3 occupants$' "$SAVED/$RUN" ||
            fail "the $RUN run's gnome camp has not its two lanterns and its gnome"
    done
    ! grep -q 'Error' "$SAVED/first" "$SAVED/second" || fail "the runs logged errors"
    echo "PASSED"
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
