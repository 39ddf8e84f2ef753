#!/bin/sh
# Checks of the program's default run, each in saved-data folders of its own that are removed
# afterwards. Usage: world_creation.sh <tarnwick> <case>
#   creates     a world with a seed is created, its metadata file written and its fingerprint printed;
#               continuing it gives the same terrain and locations
#   same-seed   two runs of one seed print the same fingerprint, another seed a different one
#   locations   the locations placed per type and their placement CRC are printed, the same for
#               the same seed; some stream in around the start
#   no-collection  a missing task collection is an error with a non-zero exit
#   refusals    nothing to continue, and world names that are no plain folder name, are errors
set -u
PROGRAM="$1"
CASE="$2"
SAVED=$(mktemp -d)
trap 'rm -rf "$SAVED"' EXIT

fingerprint() {
    grep '^Terrain fingerprint: ' "$1" | tail -n 1 | cut -d' ' -f3
}

# The lines that tell where the locations went: counts per type, then the placement CRC.
placement() {
    grep -E '^(Locations placed: |Location placement CRC: )' "$1"
}

fail() {
    echo "FAILED: $*"
    exit 1
}

case "$CASE" in
creates)
    "$PROGRAM" -seed 1234 -world Meadow -saved "$SAVED/a" >"$SAVED/out" 2>&1 || { cat "$SAVED/out"; fail "exit status $?"; }
    cat "$SAVED/out"
    grep -q "^World 'Meadow' created with seed 1234 " "$SAVED/out" || fail "no creation line"
    [ -n "$(fingerprint "$SAVED/out")" ] || fail "no fingerprint"
    [ -f "$SAVED/a/SaveGames/Meadow/World_Metadata.json" ] || [ -n "$(find "$SAVED/a" -name World_Metadata.json)" ] ||
        fail "no metadata file"
    # The same name again is refused; continuing picks the world up with its seed.
    "$PROGRAM" -seed 1234 -world meadow -saved "$SAVED/a" >"$SAVED/again" 2>&1 && fail "a clashing name was accepted"
    grep -q "already exists" "$SAVED/again" || { cat "$SAVED/again"; fail "no clash error"; }
    "$PROGRAM" -continue -saved "$SAVED/a" >"$SAVED/cont" 2>&1 || { cat "$SAVED/cont"; fail "continue failed"; }
    grep -q "^World 'Meadow' created with seed 1234 " "$SAVED/cont" || { cat "$SAVED/cont"; fail "continue made another world"; }
    [ "$(fingerprint "$SAVED/cont")" = "$(fingerprint "$SAVED/out")" ] || fail "continuing gave another terrain"
    [ "$(placement "$SAVED/cont")" = "$(placement "$SAVED/out")" ] || fail "continuing placed the locations elsewhere"
    echo "PASSED"
    ;;
same-seed)
    "$PROGRAM" -seed 777 -saved "$SAVED/a" >"$SAVED/first" 2>&1 || { cat "$SAVED/first"; fail "first run"; }
    "$PROGRAM" -seed 777 -saved "$SAVED/b" >"$SAVED/second" 2>&1 || { cat "$SAVED/second"; fail "second run"; }
    "$PROGRAM" -seed 778 -saved "$SAVED/c" >"$SAVED/other" 2>&1 || { cat "$SAVED/other"; fail "other seed"; }
    FIRST=$(fingerprint "$SAVED/first")
    SECOND=$(fingerprint "$SAVED/second")
    OTHER=$(fingerprint "$SAVED/other")
    echo "seed 777: $FIRST, $SECOND; seed 778: $OTHER"
    [ -n "$FIRST" ] && [ "$FIRST" = "$SECOND" ] || fail "the same seed gave different fingerprints"
    [ "$FIRST" != "$OTHER" ] || fail "another seed gave the same fingerprint"
    echo "PASSED"
    ;;
locations)
    "$PROGRAM" -seed 777 -saved "$SAVED/a" >"$SAVED/first" 2>&1 || { cat "$SAVED/first"; fail "first run"; }
    "$PROGRAM" -seed 777 -saved "$SAVED/b" >"$SAVED/second" 2>&1 || { cat "$SAVED/second"; fail "second run"; }
    "$PROGRAM" -seed 778 -saved "$SAVED/c" >"$SAVED/other" 2>&1 || { cat "$SAVED/other"; fail "other seed"; }
    placement "$SAVED/first"
    grep '^Locations streamed in around the start: ' "$SAVED/first"
    TYPES=$(grep '^Locations placed: ' "$SAVED/first" | cut -d' ' -f3)
    [ "$(echo "$TYPES" | wc -w)" -ge 2 ] || fail "fewer than two location types were listed"
    [ "$TYPES" = "$(echo "$TYPES" | LC_ALL=C sort)" ] || fail "the location types are not sorted by name"
    grep -qE '^Locations placed: [A-Za-z0-9_]+ [1-9][0-9]*$' "$SAVED/first" || fail "no location was placed"
    grep -qE '^Location placement CRC: [0-9A-F]{8} \([1-9][0-9]* records\)$' "$SAVED/first" || fail "no placement CRC over the placed records"
    RECORDS=$(sed -n 's/^Location placement CRC: [0-9A-F]* (\([0-9]*\) records)$/\1/p' "$SAVED/first")
    PLACED=$(grep '^Locations placed: ' "$SAVED/first" | awk '{ Sum += $4 } END { print Sum }')
    [ "$RECORDS" = "$PLACED" ] || fail "the CRC covers $RECORDS records but $PLACED locations were placed"
    grep -qE "^Locations streamed in around the start: [1-9][0-9]* of $PLACED \([0-9]+ shown\)$" "$SAVED/first" ||
        fail "no location streamed in around the start"
    [ "$(placement "$SAVED/first")" = "$(placement "$SAVED/second")" ] || fail "the same seed placed the locations differently"
    [ -n "$(placement "$SAVED/other")" ] || fail "another seed printed no placement"
    echo "PASSED"
    ;;
no-collection)
    "$PROGRAM" -seed 5 -collection NoSuchCollection -saved "$SAVED/a" >"$SAVED/out" 2>&1 && { cat "$SAVED/out"; fail "exit status 0"; }
    cat "$SAVED/out"
    grep -q "tarnwick: world creation failed: the task collection 'TasksCollection:NoSuchCollection' was not found" "$SAVED/out" ||
        fail "no clear error"
    [ -z "$(find "$SAVED" -name World_Metadata.json)" ] || fail "a world was written without its collection"
    echo "PASSED"
    ;;
refusals)
    "$PROGRAM" -continue -saved "$SAVED/a" >"$SAVED/out" 2>&1 && fail "continued without a world"
    grep -q "tarnwick: world creation failed: there is no saved world to continue" "$SAVED/out" || { cat "$SAVED/out"; fail "no clear error"; }
    for NAME in .. a/b /tmp/escape; do
        "$PROGRAM" -seed 5 -world "$NAME" -saved "$SAVED/a" >"$SAVED/out" 2>&1 && fail "the world name '$NAME' was accepted"
        grep -q "cannot be used" "$SAVED/out" || { cat "$SAVED/out"; fail "no clear error for '$NAME'"; }
    done
    [ -z "$(find "$SAVED" /tmp/escape -name World_Metadata.json 2>/dev/null)" ] || fail "a refused world was written"
    "$PROGRAM" -seed 0 >"$SAVED/out" 2>&1
    [ $? -eq 2 ] || fail "seed 0 was not refused as a bad option"
    echo "PASSED"
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
