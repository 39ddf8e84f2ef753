#!/bin/sh
# Checks of the program's default run, each in saved-data folders of its own that are removed
# afterwards. Usage: world_creation.sh <tarnwick> <case>
#   creates     a world with a seed is created, its metadata file written and its fingerprint printed,
#               the player's gnome standing on its ground;
#               continuing it gives the same terrain and locations
#   same-seed   two runs of one seed (the second on one core where it can be) print the same fingerprint,
#               population, mesh blend and world clock lines, another seed a different fingerprint
#   locations   the locations placed per type and their placement CRC are printed, the same for
#               the same seed; some stream in around the start; the path from the start to the nearest
#               location is found, the same for the same seed
#   no-collection  a missing task collection is an error with a non-zero exit
#   refusals    nothing to continue, and world names that are no plain folder name, are errors
#   names       world names the save directory keeps for itself or its path cannot hold fail with 1
#               and write nothing; the longest allowed name saves; a linked world folder fails the run
#   defaults    runs without -seed and -world draw their own seeds and get names of their own, even
#               in one second, and log no errors; -quiet prints the summary alone
#   race        several processes creating one world name at once: one creates it, the others fail
#   unfinished  a failed creation leaves no world behind: the name can be used again, nothing to continue
#   interrupted an interrupt while the world is made stops the creation: it fails and leaves no world;
#               SIGINT or SIGTERM early in the run (even three times) ends it the same way
#   failed-run  an unknown command or an unwritable screenshot fails the run before a world is made; a
#               run that fails once its world is made leaves no world of that name
#   no-saves    a world whose saves are gone is not continued: exit 1, naming what its folder holds
#   interrupted-spawning  a SIGTERM while the AI spawning step samples a radius of 20000 cells (hundreds of
#               millions of cells, minutes of work) ends the run within seconds: the world is made or its
#               creation fails as interrupted
#   folders     a world is its folder: a file naming another world, nested files and look-alike
#               file names are skipped with a warning; -continue -world continues the named world
#   seeds       one rule for every source of a seed: a continued world keeps its own; a metadata seed
#               that is none (0, text, 1.5, out of range) is a damaged world, named with its file and
#               never re-seeded; the command line takes digits only
#   options     options that do not apply to the chosen run, unknown options, missing or bad values
#               are refused
#   commands    a refused console value fails the run; a collection suffix with path characters keeps its
#               plain characters and the file stays in the snapshot folder
#   profiler    with the generation profiler on, the run writes its CSV files and fingerprint dumps under
#               the saved-data folder, the same seed giving byte-identical dumps; a CSV directory outside
#               that folder is refused
#   output      the run ends with its summary (world, seed, saves, players, path), tells the progress
#               of its long step and prints no warning; -quiet prints the summary alone
#   abandoned   a world whose creation died (its marker held by nobody) is removed by the next run,
#               which says so once; a creation still running is left alone
#   damaged-newest  continuing the most recent world when the newest metadata cannot be read says on
#               the result line that a newer world was passed over
#   world-map   the created world's map is painted: its biome and micro-biome layers at half the map's
#               resolution and the micro-biome stamps generation placed; the same seed paints the same
#               textures, continuing the world paints them again alike, another seed paints another map
#   moved       a copy of the program out of the tree finds the project above its own folder before
#               the source folder it was built from, and without one above it runs on that source
#               folder (the project the program in the build folder finds)
# (These two host on a free port for no time: the world is made as the default run makes it.)
# Every run's exit status is checked: 0 on success, 1 when world creation or a command failed, 2
# for a bad option.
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

. "$(dirname "$0")/common.sh"

# Whether the file $1 is the default run's summary, line by line, of a world $2 (created or continued).
summary_shape() {
    [ "$(wc -l <"$1")" -eq 6 ] || return 1
    sed -n '1p' "$1" | grep -q "^World '.*' $2 with seed [0-9]* in [0-9]* frames " &&
        sed -n '2p' "$1" | grep -q '^World metadata: .*/World_Metadata.json$' &&
        sed -n '3p' "$1" | grep -q '^Saves: AutoSave_[0-9]' &&
        sed -n '4p' "$1" | grep -q '^Players: 1, pawns on ground: 1$' &&
        sed -n '5p' "$1" | grep -q '^Path to ' &&
        sed -n '6p' "$1" | grep -q '^Environment: preset [A-Za-z_]*, sun elevation -\?[0-9]*\.[0-9]$'
}

# A default run with the generation profiler and its fingerprints on; extra options follow.
profiled() {
    seed="$1"
    saved="$2"
    shift 2
    expect_status 0 "$saved.out" -seed "$seed" -world Meadow -saved "$saved" -exec "tw.PCGProfiler.Enabled 1" -exec "tw.PCGProfiler.Fingerprint 1" \
        -exec "tw.PCGProfiler.FingerprintDump WorldGeneration" "$@"
}

case "$CASE" in
creates)
    expect_status 0 "$SAVED/out" -seed 1234 -world Meadow -saved "$SAVED/a"
    cat "$SAVED/out"
    grep -q "^World 'Meadow' created with seed 1234 " "$SAVED/out" || fail "no creation line"
    [ -n "$(fingerprint "$SAVED/out")" ] || fail "no fingerprint"
    # The player's gnome stands on the generated ground.
    grep -q "^Players: 1, pawns on ground: 1$" "$SAVED/out" || fail "the player's gnome is not standing on the ground"
    # It wears its preset and carries the identity of this installation's player.
    grep -q "^Player gnome: look GnomeBody, identity player:NULL:[0-9a-f]\{64\}$" "$SAVED/out" ||
        fail "the player's gnome is not dressed from its preset or carries no player identity"
    # The mesh-blend activator has checked the generated world's actors.
    grep -qE '^Mesh blend: [1-9][0-9]* actors checked, [0-9]+ blended, [0-9]+ waiting, [0-9]+ to check$' "$SAVED/out" || fail "no mesh blend line"
    [ -f "$SAVED/a/SaveGames/Meadow/World_Metadata.json" ] || [ -n "$(find "$SAVED/a" -name World_Metadata.json)" ] ||
        fail "no metadata file"
    # The same name again is refused; continuing picks the world up with its seed.
    expect_status 1 "$SAVED/again" -seed 1234 -world meadow -saved "$SAVED/a"
    grep -q "^tarnwick: world creation failed: a world named 'meadow' already exists$" "$SAVED/again" || { cat "$SAVED/again"; fail "no clash error"; }
    expect_status 0 "$SAVED/cont" -continue -saved "$SAVED/a"
    grep -q "^World 'Meadow' continued with seed 1234 " "$SAVED/cont" || { cat "$SAVED/cont"; fail "continue made another world"; }
    [ "$(fingerprint "$SAVED/cont")" = "$(fingerprint "$SAVED/out")" ] || fail "continuing gave another terrain"
    [ "$(placement "$SAVED/cont")" = "$(placement "$SAVED/out")" ] || fail "continuing placed the locations elsewhere"
    echo "PASSED"
    ;;
same-seed)
    expect_status 0 "$SAVED/first" -seed 777 -saved "$SAVED/a"
    # The second run on one core where the machine lets it: its workers finish in another order.
    if taskset -c 0 true 2>/dev/null; then
        taskset -c 0 "$PROGRAM" -seed 777 -saved "$SAVED/b" >"$SAVED/second" 2>&1
        STATUS=$?
        [ "$STATUS" -eq 0 ] || { cat "$SAVED/second"; fail "the run on one core gave exit status $STATUS, not 0"; }
    else
        expect_status 0 "$SAVED/second" -seed 777 -saved "$SAVED/b"
    fi
    expect_status 0 "$SAVED/other" -seed 778 -saved "$SAVED/c"
    FIRST=$(fingerprint "$SAVED/first")
    SECOND=$(fingerprint "$SAVED/second")
    OTHER=$(fingerprint "$SAVED/other")
    echo "seed 777: $FIRST, $SECOND; seed 778: $OTHER"
    [ -n "$FIRST" ] && [ "$FIRST" = "$SECOND" ] || fail "the same seed gave different fingerprints"
    [ "$FIRST" != "$OTHER" ] || fail "another seed gave the same fingerprint"
    # The population around the player, the mesh blend's checks and the world's clock at the end are the
    # same world's too, however long the workers took.
    FIRST_LINES=$(grep -E '^(Population|Mesh blend|World clock): ' "$SAVED/first")
    SECOND_LINES=$(grep -E '^(Population|Mesh blend|World clock): ' "$SAVED/second")
    echo "$FIRST_LINES"
    [ "$(echo "$FIRST_LINES" | wc -l)" -eq 3 ] || fail "no population, mesh blend and world clock lines"
    [ "$FIRST_LINES" = "$SECOND_LINES" ] || { echo "$SECOND_LINES"; fail "the same seed gave other population, mesh blend or world clock lines"; }
    echo "PASSED"
    ;;
locations)
    expect_status 0 "$SAVED/first" -seed 777 -saved "$SAVED/a"
    expect_status 0 "$SAVED/second" -seed 777 -saved "$SAVED/b"
    expect_status 0 "$SAVED/other" -seed 778 -saved "$SAVED/c"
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
    # The grid navigation finds the path from the start to the nearest location, the same for one seed.
    grep -E '^Path (to|query)' "$SAVED/first"
    grep -qE '^Path to [A-Za-z0-9_]+: [1-9][0-9]* tiles, [0-9]+\.[0-9] m$' "$SAVED/first" || fail "no path from the start to the nearest location"
    [ "$(grep '^Path to ' "$SAVED/first")" = "$(grep '^Path to ' "$SAVED/second")" ] || fail "the same seed gave another path"
    # A creature walks that path (at least 20 m) on the terrain's collision to its end.
    grep '^Creature walk: ' "$SAVED/first"
    grep -qE '^Creature walk: [0-9]+\.[0-9] m walked of the ([2-9][0-9]|[1-9][0-9]{2,})\.[0-9] m path, arrived$' "$SAVED/first" ||
        fail "no creature walked a path of 20 m or more to its end"
    # The walking creature's behaviour tree, a content script, walks it 10 m and more; its brain runs on.
    grep '^Creatures: ' "$SAVED/first"
    grep -qE '^Creatures: 1 spawned, 1 brain running, moved ([1-9][0-9]+)\.[0-9] m$' "$SAVED/first" ||
        fail "the walking creature did not walk 10 m or more with its brain running"
    echo "PASSED"
    ;;
no-collection)
    expect_status 1 "$SAVED/out" -seed 5 -collection NoSuchCollection -saved "$SAVED/a"
    cat "$SAVED/out"
    grep -q "tarnwick: world creation failed: the task collection 'TasksCollection:NoSuchCollection' was not found in the content folder /.*/Content/" "$SAVED/out" ||
        fail "no clear error"
    [ -z "$(find "$SAVED" -name World_Metadata.json)" ] || fail "a world was written without its collection"
    echo "PASSED"
    ;;
refusals)
    expect_status 1 "$SAVED/out" -continue -saved "$SAVED/a"
    grep -q "tarnwick: world creation failed: there is no saved world to continue" "$SAVED/out" || { cat "$SAVED/out"; fail "no clear error"; }
    # A world named so is also refused when asked to continue it.
    expect_status 1 "$SAVED/out" -continue -world Nowhere -saved "$SAVED/a"
    grep -q "tarnwick: world creation failed: there is no saved world named 'Nowhere' to continue" "$SAVED/out" ||
        { cat "$SAVED/out"; fail "no clear error for a missing named world"; }
    for NAME in .. a/b /tmp/escape; do
        expect_status 1 "$SAVED/out" -seed 5 -world "$NAME" -saved "$SAVED/a"
        grep -q "^tarnwick: world creation failed: the world name '$NAME' cannot be used" "$SAVED/out" ||
            { cat "$SAVED/out"; fail "no clear error for '$NAME'"; }
    done
    [ -z "$(find "$SAVED" /tmp/escape -name World_Metadata.json 2>/dev/null)" ] || fail "a refused world was written"
    expect_status 2 "$SAVED/out" -seed 0
    echo "PASSED"
    ;;
names)
    # Names the save directory keeps for itself, or that its path cannot hold, fail at creation,
    # with exit status 1 and nothing written.
    LONG=$(printf 'n%.0s' $(seq 201))
    LONGER=$(printf 'n%.0s' $(seq 256))
    for NAME in LocalPlayerData localplayerdata AutoSave_1 "$LONG" "$LONGER"; do
        expect_status 1 "$SAVED/out" -quiet -seed 5 -world "$NAME" -saved "$SAVED/a"
        grep -q "^tarnwick: world creation failed: the world name '$NAME' cannot be used: " "$SAVED/out" ||
            { cat "$SAVED/out"; fail "no clear error for '$(echo "$NAME" | cut -c1-20)'"; }
    done
    [ -z "$(find "$SAVED" -name World_Metadata.json)" ] || fail "a refused world was written"
    # The longest name a world may have is saved like any other.
    NAME=$(printf 'n%.0s' $(seq 200))
    expect_status 0 "$SAVED/out" -quiet -seed 5 -world "$NAME" -saved "$SAVED/a"
    [ -f "$SAVED/a/SaveGames/$NAME/AutoSave_0/AutoSave_0.json" ] || { cat "$SAVED/out"; fail "the world of the longest name was not saved"; }
    # A world folder that is a link elsewhere is never written through, and the run says so with 1.
    mkdir -p "$SAVED/elsewhere" "$SAVED/a/SaveGames"
    ln -s "$SAVED/elsewhere" "$SAVED/a/SaveGames/Linked"
    expect_status 1 "$SAVED/out" -quiet -seed 5 -world Linked -saved "$SAVED/a"
    grep -q "^tarnwick: " "$SAVED/out" || { cat "$SAVED/out"; fail "no error for the linked folder"; }
    [ -z "$(find "$SAVED/elsewhere" -name '*.json')" ] || fail "a save was written through the link"
    echo "PASSED"
    ;;
defaults)
    # Three runs at once: each its own seed source and name, no error logged.
    for RUN in 1 2 3; do
        ("$PROGRAM" -saved "$SAVED/a" >"$SAVED/out$RUN" 2>"$SAVED/err$RUN"; echo $? >"$SAVED/status$RUN") &
    done
    wait
    for RUN in 1 2 3; do
        [ "$(cat "$SAVED/status$RUN")" = 0 ] || { cat "$SAVED/out$RUN" "$SAVED/err$RUN"; fail "run $RUN gave exit status $(cat "$SAVED/status$RUN")"; }
        grep -q "^World 'World_[0-9]\{8\}-[0-9]\{6\}\(_[0-9]*\)\?' created with seed [0-9]* " "$SAVED/out$RUN" ||
            { cat "$SAVED/out$RUN" "$SAVED/err$RUN"; fail "run $RUN created no world"; }
        ! grep -q "Error" "$SAVED/out$RUN" "$SAVED/err$RUN" || { grep "Error" "$SAVED/out$RUN" "$SAVED/err$RUN"; fail "run $RUN logged an error"; }
    done
    NAMES=$(sed -n "s/^World '\([^']*\)' created.*/\1/p" "$SAVED"/out? | sort -u | wc -l)
    [ "$NAMES" -eq 3 ] || fail "three runs made $NAMES worlds"
    [ "$(find "$SAVED/a" -name World_Metadata.json | wc -l)" -eq 3 ] || fail "not three metadata files"
    SEEDS=$(sed -n "s/^World '[^']*' created with seed \([0-9]*\) .*/\1/p" "$SAVED"/out? | sort -u | wc -l)
    echo "seeds: $(sed -n "s/^World '[^']*' created with seed \([0-9]*\) .*/\1/p" "$SAVED"/out? | tr '\n' ' ')"
    [ "$SEEDS" -ge 2 ] || fail "three runs drew one seed"
    # Quiet: the summary lines and nothing else.
    expect_status 0 "$SAVED/quiet" -quiet -saved "$SAVED/a"
    summary_shape "$SAVED/quiet" created || { cat "$SAVED/quiet"; fail "-quiet printed other lines than the summary"; }
    echo "PASSED"
    ;;
output)
    # The long step prints its progress every two seconds: held to one core it lasts longer than that, however
    # fast the machine's cores are together.
    ONE_CPU=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
    taskset -c "$ONE_CPU" "$PROGRAM" -seed 1234 -world Tidy -saved "$SAVED/a" >"$SAVED/out" 2>&1 ||
        { cat "$SAVED/out"; fail "the run held to core $ONE_CPU did not exit 0"; }
    tail -n 6 "$SAVED/out" >"$SAVED/last"
    summary_shape "$SAVED/last" created || { cat "$SAVED/out"; fail "the run did not end with its summary"; }
    grep -q "^World 'Tidy' created with seed 1234 " "$SAVED/last" || fail "the summary does not name the world and its seed"
    grep -q "^Saves: AutoSave_0, AutoSave_1$" "$SAVED/last" || fail "the summary does not list the saves"
    # The long step says what it does while it runs.
    grep -qE "^Building navigation for the path: [0-9]+ of [0-9]+ tiles$" "$SAVED/out" || fail "no progress line for the navigation"
    # The same seed finds the same path held to one core as on every core the run may use.
    expect_status 0 "$SAVED/all" -seed 1234 -world Tidy -saved "$SAVED/b"
    grep -q '^Path to .* tiles, ' "$SAVED/last" || fail "the run held to one core found no path"
    [ "$(grep '^Path to ' "$SAVED/last")" = "$(grep '^Path to ' "$SAVED/all")" ] ||
        fail "the same seed gave another path on one core: $(grep '^Path to ' "$SAVED/last") / $(grep '^Path to ' "$SAVED/all")"
    # A new world has no staging copy yet: nothing to warn about.
    ! grep -E "Warning: (DeleteSave|CopySaveGame): " "$SAVED/out" || fail "warnings about a staging save a new world cannot have"
    # Nor about a map, its layers or a customization screen a headless run has no use for; no warning at all.
    ! grep -E "(^|: )Warning: " "$SAVED/out" || fail "the default run printed warnings"
    expect_status 0 "$SAVED/quiet" -quiet -continue -saved "$SAVED/a"
    summary_shape "$SAVED/quiet" continued || { cat "$SAVED/quiet"; fail "-quiet printed other lines than the summary"; }
    echo "PASSED"
    ;;
world-map)
    expect_status 0 "$SAVED/first" -seed 1234 -world Mapped -saved "$SAVED/a"
    expect_status 0 "$SAVED/second" -seed 1234 -world Mapped -saved "$SAVED/b"
    expect_status 0 "$SAVED/cont" -continue -saved "$SAVED/a"
    expect_status 0 "$SAVED/other" -seed 4321 -world Mapped -saved "$SAVED/c"
    FIRST=$(grep '^World map: ' "$SAVED/first")
    echo "$FIRST"
    echo "$FIRST" | grep -qE '^World map: biome layer 512x512 \(CRC [0-9A-F]{8}\), micro-biome layer 512x512 \(CRC [0-9A-F]{8}, [1-9][0-9]* pixels painted\), [1-9][0-9]* stamps$' ||
        { cat "$SAVED/first"; fail "no painted map with stamps"; }
    ! grep -q "Failed to generate biomes texture" "$SAVED/first" || fail "the biome layer's render failed"
    [ "$(grep '^World map: ' "$SAVED/second")" = "$FIRST" ] || fail "the same seed painted another map"
    [ "$(grep '^World map: ' "$SAVED/cont")" = "$FIRST" ] || fail "continuing the world painted another map"
    OTHER=$(grep '^World map: ' "$SAVED/other")
    echo "$OTHER"
    [ -n "$OTHER" ] && [ "$OTHER" != "$FIRST" ] || fail "another seed painted the same map"
    echo "PASSED"
    ;;
race)
    for RUN in 1 2 3 4; do
        ("$PROGRAM" -quiet -world Same -saved "$SAVED/a" >"$SAVED/out$RUN" 2>&1; echo $? >"$SAVED/status$RUN") &
    done
    wait
    CREATED=$(grep -l "^World 'Same' created with seed " "$SAVED"/out? | wc -l)
    REFUSED=$(grep -l "tarnwick: world creation failed: a world named 'Same' already exists" "$SAVED"/out? | wc -l)
    echo "created $CREATED, refused $REFUSED"
    [ "$CREATED" -eq 1 ] && [ "$REFUSED" -eq 3 ] || { cat "$SAVED"/out?; fail "not exactly one creator"; }
    # The creator exits 0, each run refused 1.
    for RUN in 1 2 3 4; do
        WANT=1
        grep -q "^World 'Same' created with seed " "$SAVED/out$RUN" && WANT=0
        [ "$(cat "$SAVED/status$RUN")" = "$WANT" ] || { cat "$SAVED/out$RUN"; fail "run $RUN gave exit status $(cat "$SAVED/status$RUN"), not $WANT"; }
    done
    SEED=$(sed -n "s/^World 'Same' created with seed \([0-9]*\) .*/\1/p" "$SAVED"/out?)
    grep -q "\"WorldSeed\": *$SEED\b" "$SAVED/a/SaveGames/Same/World_Metadata.json" || fail "the file is not the creator's"
    echo "PASSED"
    ;;
unfinished)
    expect_status 1 "$SAVED/out" -quiet -world Half -frames 5 -saved "$SAVED/a"
    grep -q "^tarnwick: world creation failed: world creation did not finish within 5 frames$" "$SAVED/out" || { cat "$SAVED/out"; fail "no clear error"; }
    [ -z "$(find "$SAVED/a" -name World_Metadata.json)" ] || fail "the unfinished world was left behind"
    expect_status 1 "$SAVED/out" -quiet -continue -saved "$SAVED/a"
    grep -q "there is no saved world to continue" "$SAVED/out" || { cat "$SAVED/out"; fail "no clear error for -continue"; }
    expect_status 0 "$SAVED/out" -quiet -world Half -saved "$SAVED/a"
    echo "PASSED"
    ;;
interrupted)
    # The program runs in the background, where SIGINT is ignored until it listens for it. Once its
    # creation marker is there the world is being made, so an interrupt sent every 20 ms from then on
    # comes while it is made, however slow the machine.
    "$PROGRAM" -quiet -world Stopped -saved "$SAVED/a" >"$SAVED/out" 2>&1 &
    PID=$!
    MARKER="$SAVED/a/SaveGames/Stopped/World_Creating.lock"
    TRIES=0
    while [ ! -e "$MARKER" ] && kill -0 $PID 2>/dev/null && [ $TRIES -lt 6000 ]; do
        sleep 0.02
        TRIES=$((TRIES + 1))
    done
    [ -e "$MARKER" ] || { kill $PID 2>/dev/null; wait $PID; cat "$SAVED/out"; fail "the world's creation never began"; }
    TRIES=0
    while kill -INT $PID 2>/dev/null && [ $TRIES -lt 3000 ]; do
        sleep 0.02
        TRIES=$((TRIES + 1))
    done
    wait $PID
    STATUS=$?
    [ "$STATUS" -eq 1 ] || { cat "$SAVED/out"; fail "exit status $STATUS"; }
    grep -q "^tarnwick: world creation failed: interrupted$" "$SAVED/out" || { cat "$SAVED/out"; fail "no clear error"; }
    [ -z "$(find "$SAVED/a" -name World_Metadata.json)" ] || fail "the interrupted world was left behind"
    [ ! -e "$MARKER" ] || fail "the interrupted world's creation marker was left behind"
    expect_status 1 "$SAVED/out" -quiet -continue -saved "$SAVED/a"
    # Early in the run (starting, loading the scripts, beginning the creation), either signal ends it
    # the same way, however often it comes.
    for SIGNAL in INT TERM; do
        for DELAY in 0.1 0.3; do
            "$PROGRAM" -quiet -world "Early$SIGNAL" -saved "$SAVED/b" >"$SAVED/early" 2>&1 &
            PID=$!
            sleep $DELAY
            kill -$SIGNAL $PID 2>/dev/null; sleep 0.05; kill -$SIGNAL $PID 2>/dev/null; kill -$SIGNAL $PID 2>/dev/null
            # And on while it winds down, to its last moment.
            TRIES=0
            while kill -$SIGNAL $PID 2>/dev/null && [ $TRIES -lt 3000 ]; do
                sleep 0.01
                TRIES=$((TRIES + 1))
            done
            wait $PID
            STATUS=$?
            # A fast machine may have made a small world within the later delay: then the signal came
            # once the world existed (or after the run), and the run ends as an interrupted run with a
            # world does: it keeps the world and succeeds. The first delay is always early.
            if [ "$DELAY" != 0.1 ] && grep -q "^World 'Early$SIGNAL' created with seed" "$SAVED/early"; then
                [ "$STATUS" -eq 0 ] || { cat "$SAVED/early"; fail "SIG$SIGNAL after $DELAY s, once the world existed, gave exit status $STATUS"; }
                [ -n "$(find "$SAVED/b/SaveGames" -path "*/Early$SIGNAL/*" -name World_Metadata.json 2>/dev/null)" ] || fail "SIG$SIGNAL after $DELAY s lost the world made before it"
                continue
            fi
            [ "$STATUS" -eq 1 ] || { cat "$SAVED/early"; fail "SIG$SIGNAL after $DELAY s gave exit status $STATUS"; }
            grep -q "^tarnwick: world creation failed: interrupted$" "$SAVED/early" || { cat "$SAVED/early"; fail "SIG$SIGNAL after $DELAY s: no clear error"; }
            [ -z "$(find "$SAVED/b/SaveGames" -path "*/Early$SIGNAL/*" -name World_Metadata.json 2>/dev/null)" ] || fail "SIG$SIGNAL after $DELAY s left a world behind"
        done
    done
    echo "PASSED"
    ;;
failed-run)
    # What can be checked before the world is made is: an unknown command, a screenshot that cannot
    # be written. Nothing is made for them.
    expect_status 1 "$SAVED/out" -quiet -world Early -saved "$SAVED/a" -exec "NoSuchCommand"
    grep -q "^tarnwick: unknown command 'NoSuchCommand'$" "$SAVED/out" || { cat "$SAVED/out"; fail "the unknown command was not told"; }
    [ ! -e "$SAVED/a/SaveGames/Early" ] || fail "a world was made for a run with an unknown command"
    expect_status 1 "$SAVED/out" -quiet -world Shot -window -screenshot /proc/no/such/shot.png -saved "$SAVED/a"
    grep -q "^tarnwick: cannot write the screenshot /proc/no/such/shot.png: " "$SAVED/out" || { cat "$SAVED/out"; fail "the unwritable screenshot was not told"; }
    [ ! -e "$SAVED/a/SaveGames/Shot" ] || fail "a world was made for a run whose screenshot cannot be written"
    # A run that fails once its world is made leaves no world of that name: it can be made again.
    expect_status 1 "$SAVED/out" -quiet -world Late -saved "$SAVED/a" -exec "Script.Run $SAVED/none.as"
    grep -q "^tarnwick: the world 'Late' is not kept: its run failed (the name can be used again)$" "$SAVED/out" ||
        { cat "$SAVED/out"; fail "the failed run did not say its world is not kept"; }
    [ ! -e "$SAVED/a/SaveGames/Late" ] || { ls -R "$SAVED/a/SaveGames/Late"; fail "the failed run left its world"; }
    expect_status 0 "$SAVED/out" -quiet -world Late -saved "$SAVED/a"
    echo "PASSED"
    ;;
no-saves)
    # A world whose saves are all gone is never played as if new: exit 1, naming what is left.
    expect_status 0 "$SAVED/made" -quiet -seed 31 -world Bare -saved "$SAVED/a"
    rm -rf "$SAVED/a/SaveGames/Bare"/AutoSave_* "$SAVED/a/SaveGames/Bare/Staging"
    expect_status 1 "$SAVED/out" -quiet -continue -saved "$SAVED/a"
    grep -q "^tarnwick: world creation failed: the world 'Bare' has no save to continue: its folder $SAVED/a/SaveGames/Bare holds nothing but its metadata$" "$SAVED/out" ||
        { cat "$SAVED/out"; fail "no clear error for a world without saves"; }
    mkdir -p "$SAVED/a/SaveGames/Bare/AutoSave_1"
    echo damaged >"$SAVED/a/SaveGames/Bare/AutoSave_1/AutoSave_1.json.damaged"
    expect_status 1 "$SAVED/out" -quiet -continue -world Bare -saved "$SAVED/a"
    grep -q "has no save to continue: its folder .* holds only AutoSave_1/AutoSave_1.json.damaged$" "$SAVED/out" ||
        { cat "$SAVED/out"; fail "the error does not name what is left"; }
    ! grep -q "^World 'Bare' continued" "$SAVED/out" || fail "the world was continued"
    echo "PASSED"
    ;;
interrupted-spawning)
    # Once the AI spawning step has started (its first sampling runs for minutes), one SIGTERM: the run must
    # end within 30 s. It would take many GB if it went on: its memory is capped, so a run that does not
    # hear the signal fails instead of filling the machine.
    (
        ulimit -v 8000000
        exec "$PROGRAM" -world Crowded -saved "$SAVED/a" -exec "RZ.ProximitySpawnManager.CellSampleRadius 20000" >"$SAVED/out" 2>&1
    ) &
    PID=$!
    TRIES=0
    while ! grep -q "Start AI Spawning Task started" "$SAVED/out" 2>/dev/null && kill -0 $PID 2>/dev/null && [ $TRIES -lt 6000 ]; do
        sleep 0.02
        TRIES=$((TRIES + 1))
    done
    grep -q "Start AI Spawning Task started" "$SAVED/out" || { kill $PID 2>/dev/null; wait $PID; cat "$SAVED/out"; fail "the AI spawning step never began"; }
    kill -TERM $PID
    TRIES=0
    while kill -0 $PID 2>/dev/null && [ $TRIES -lt 1500 ]; do
        sleep 0.02
        TRIES=$((TRIES + 1))
    done
    kill -0 $PID 2>/dev/null && { kill -KILL $PID; wait $PID; cat "$SAVED/out"; fail "the run did not end within 30 s of SIGTERM"; }
    wait $PID
    STATUS=$?
    case "$STATUS" in
    0) grep -q "^World 'Crowded' created with seed" "$SAVED/out" || { cat "$SAVED/out"; fail "exit status 0 without the world"; } ;;
    1) grep -q "^tarnwick: world creation failed: interrupted$" "$SAVED/out" || { cat "$SAVED/out"; fail "exit status 1 without the reason"; } ;;
    *) cat "$SAVED/out"; fail "exit status $STATUS" ;;
    esac
    echo "PASSED"
    ;;
abandoned)
    expect_status 0 "$SAVED/out" -quiet -host -port 0 -time 0.1 -seed 51 -world Good -saved "$SAVED/a"
    WORLDS="$SAVED/a/SaveGames"
    # Two creations that left their metadata and marker: one died, one runs on (its marker locked).
    for NAME in Dead Running; do
        mkdir -p "$WORLDS/$NAME"
        sed "s/\"Good\"/\"$NAME\"/g" "$WORLDS/Good/World_Metadata.json" >"$WORLDS/$NAME/World_Metadata.json"
        : >"$WORLDS/$NAME/World_Creating.lock"
    done
    # The holder takes the lock on its own descriptor and becomes the sleep, so killing it frees the lock.
    sh -c 'exec 9<"$1"; flock 9; exec sleep 30' sh "$WORLDS/Running/World_Creating.lock" >/dev/null 2>&1 &
    HOLDER=$!
    sleep 0.2
    expect_status 0 "$SAVED/out" -host -port 0 -time 0.1 -continue -world Good -saved "$SAVED/a"
    [ "$(grep -c "Removed the world 'Dead', whose creation never finished" "$SAVED/out")" -eq 1 ] ||
        { cat "$SAVED/out"; fail "the run did not say once that it removed the dead creation"; }
    [ ! -e "$WORLDS/Dead" ] || { ls -la "$WORLDS/Dead"; fail "the dead creation was left behind"; }
    [ -f "$WORLDS/Running/World_Metadata.json" ] && [ -f "$WORLDS/Running/World_Creating.lock" ] ||
        fail "a creation still running was removed"
    ! grep -q "Removed the world 'Running'" "$SAVED/out" || fail "a running creation was reported removed"
    kill "$HOLDER"
    wait "$HOLDER" 2>/dev/null
    expect_status 0 "$SAVED/out" -host -port 0 -time 0.1 -continue -world Good -saved "$SAVED/a"
    ! grep -q "Dead" "$SAVED/out" || { cat "$SAVED/out"; fail "a later run still spoke of the removed creation"; }
    echo "PASSED"
    ;;
moved)
    mkdir -p "$SAVED/away/bin" "$SAVED/project/Content" "$SAVED/project/bin/deeper"
    # A hard link where the folders share a file system (the program is large, and a full disk
    # must not pass for a missing project); a copy otherwise.
    for COPY in "$SAVED/away/bin/tarnwick" "$SAVED/project/bin/deeper/tarnwick"; do
        ln "$PROGRAM" "$COPY" 2>/dev/null || cp "$PROGRAM" "$COPY" || fail "the program could not be copied to $COPY"
    done
    # The project of the program where it was built: the folder above it (the source tree), or the
    # source folder it was built from.
    "$PROGRAM" --help >"$SAVED/out" 2>&1 || { cat "$SAVED/out"; fail "--help of the built program failed"; }
    BUILT_PROJECT=$(sed -n "s/^This program's project folder: \([^ ]*\) .*/\1/p" "$SAVED/out")
    [ -n "$BUILT_PROJECT" ] && [ -d "$BUILT_PROJECT/Content" ] || { cat "$SAVED/out"; fail "the built program names no project"; }
    (cd "$SAVED/away" && ./bin/tarnwick -quiet -exec DumpCVars) >"$SAVED/out" 2>&1
    STATUS=$?
    [ "$STATUS" -eq 0 ] || { cat "$SAVED/out"; fail "a program away from any project gave exit status $STATUS"; }
    (cd "$SAVED/away" && ./bin/tarnwick --help) >"$SAVED/out" 2>&1 || { cat "$SAVED/out"; fail "--help away from any project failed"; }
    grep -qxF "This program's project folder: $BUILT_PROJECT (saved data: ${BUILT_PROJECT}Saved/)" "$SAVED/out" ||
        { cat "$SAVED/out"; fail "away from any project the program did not run on the source folder it was built from"; }
    (cd / && "$SAVED/project/bin/deeper/tarnwick" --help) >"$SAVED/out" 2>&1
    STATUS=$?
    [ "$STATUS" -eq 0 ] || { cat "$SAVED/out"; fail "--help gave exit status $STATUS"; }
    grep -q "^This program's project folder: $SAVED/project/ " "$SAVED/out" || { cat "$SAVED/out"; fail "the project above the program was not found"; }
    echo "PASSED"
    ;;
damaged-newest)
    expect_status 0 "$SAVED/out" -quiet -host -port 0 -time 0.1 -seed 61 -world Older -saved "$SAVED/a"
    sleep 0.05
    expect_status 0 "$SAVED/out" -quiet -host -port 0 -time 0.1 -seed 62 -world Newer -saved "$SAVED/a"
    NEWER="$SAVED/a/SaveGames/Newer/World_Metadata.json"
    printf '{"CreationTime":' >"$NEWER"
    expect_status 0 "$SAVED/out" -quiet -host -port 0 -time 0.1 -continue -saved "$SAVED/a"
    cat "$SAVED/out"
    grep -q "^World 'Older' continued with seed 61; not the newest world: the newer metadata $NEWER could not be read$" "$SAVED/out" ||
        fail "the result line did not say a newer world was passed over"
    echo "PASSED"
    ;;
folders)
    expect_status 0 "$SAVED/out" -quiet -seed 41 -world Good -saved "$SAVED/a"
    expect_status 0 "$SAVED/out" -quiet -seed 42 -world Other -saved "$SAVED/a"
    GOOD="$SAVED/a/SaveGames/Good/World_Metadata.json"
    cp "$GOOD" "$SAVED/good-before"
    # Newer than both, but none of them is a world (a seed of 0 would be drawn and stored).
    mkdir -p "$SAVED/a/SaveGames/Bad" "$SAVED/a/SaveGames/Other/Deep"
    printf '{"WorldName":"Good","WorldSeed":0,"CreationTime":"2099.01.01-00.00.00"}' >"$SAVED/a/SaveGames/Bad/World_Metadata.json"
    printf '{"WorldName":"Deep","WorldSeed":667,"CreationTime":"2099.01.01-00.00.00"}' >"$SAVED/a/SaveGames/Other/Deep/World_Metadata.json"
    printf '{"WorldName":"Other","WorldSeed":668,"CreationTime":"2099.01.01-00.00.00"}' >"$SAVED/a/SaveGames/Other/Old_Metadata.json"
    expect_status 0 "$SAVED/out" -continue -saved "$SAVED/a"
    grep -q "^World 'Other' continued with seed 42 " "$SAVED/out" || { cat "$SAVED/out"; fail "continue did not take the newest real world"; }
    grep -q "cannot be read: it names the world 'Good', not its folder 'Bad'" "$SAVED/out" || fail "no warning for the misnamed file"
    cmp -s "$GOOD" "$SAVED/good-before" || fail "Good's metadata was rewritten"
    expect_status 0 "$SAVED/out" -quiet -continue -world Good -saved "$SAVED/a"
    grep -q "^World 'Good' continued with seed 41 " "$SAVED/out" || { cat "$SAVED/out"; fail "continue -world took another world"; }
    echo "PASSED"
    ;;
seeds)
    # A continued world keeps the seed it was made with: a metadata seed that is not one is a damaged
    # world, named with its file, never re-seeded (the file stays as it is).
    expect_status 0 "$SAVED/made" -quiet -seed 777 -world Kept -saved "$SAVED/a"
    META="$SAVED/a/SaveGames/Kept/World_Metadata.json"
    cp "$META" "$SAVED/good.json"
    for BAD in 0 '"abc"' 1.5 -5 99999999999 2147483648; do
        sed "s/\"WorldSeed\":[^,}]*/\"WorldSeed\": $BAD/" "$SAVED/good.json" >"$META"
        BEFORE=$(md5sum <"$META")
        expect_status 1 "$SAVED/out" -quiet -continue -world Kept -saved "$SAVED/a"
        grep -q "^tarnwick: world creation failed: the world 'Kept' cannot be continued: its metadata $META cannot be read: its \"WorldSeed\" is not " "$SAVED/out" ||
            { cat "$SAVED/out"; fail "the seed $BAD was not refused naming the metadata"; }
        expect_status 1 "$SAVED/out" -quiet -continue -saved "$SAVED/a"
        grep -q "^tarnwick: world creation failed: there is no saved world to continue: the metadata $META cannot be read: " "$SAVED/out" ||
            { cat "$SAVED/out"; fail "-continue with the seed $BAD did not name the metadata"; }
        expect_status 1 "$SAVED/out" -quiet -world Kept -saved "$SAVED/a"
        grep -q "^tarnwick: world creation failed: a world named 'Kept' already exists (its metadata $META cannot be read: " "$SAVED/out" ||
            { cat "$SAVED/out"; fail "-world Kept with the seed $BAD did not name the metadata"; }
        [ "$BEFORE" = "$(md5sum <"$META")" ] || fail "the metadata with the seed $BAD was rewritten"
    done
    # Mended, the world continues with its own seed.
    cp "$SAVED/good.json" "$META"
    expect_status 0 "$SAVED/out" -quiet -continue -world Kept -saved "$SAVED/a"
    grep -q "^World 'Kept' continued with seed 777 " "$SAVED/out" || { cat "$SAVED/out"; fail "the mended world did not continue with its seed"; }
    for BAD in 0 -5 " 12" "+12" "12 " 2147483648 1e3; do
        expect_status 2 "$SAVED/out" -seed "$BAD"
        grep -q "a world seed is a whole number from 1 to 2147483647" "$SAVED/out" || { cat "$SAVED/out"; fail "no clear message for '$BAD'"; }
        expect_status 2 "$SAVED/out" -host -seed "$BAD" -time 0
    done
    echo "PASSED"
    ;;
options)
    for ARGS in "-port 7000" "-join 127.0.0.1 -autosave 3" "-host -frames 5" "-host -collection X" "-join 127.0.0.1 -world A" \
                "-join 127.0.0.1 -continue" "-join 127.0.0.1 -seed 5" "-join 127.0.0.1 -port 5" "-continue -seed 5" "-host -continue -seed 5" \
                "-exec DumpCVars -port 3"; do
        # shellcheck disable=SC2086
        expect_status 2 "$SAVED/out" $ARGS
        grep -q "^tarnwick: .*\(go with\|goes with\|leave out\)" "$SAVED/out" || { cat "$SAVED/out"; fail "no clear message for '$ARGS'"; }
    done
    # Each bad option with the message it gives.
    while IFS='|' read -r ARGS MESSAGE; do
        # shellcheck disable=SC2086
        expect_status 2 "$SAVED/out" $ARGS
        grep -qF "tarnwick: $MESSAGE" "$SAVED/out" || { cat "$SAVED/out"; fail "no message '$MESSAGE' for '$ARGS'"; }
    done <<EOF
-nosuch|unknown option '-nosuch' (see --help)
-world|-world needs a value
-exec|-exec needs a command
-frames 0|bad value '0' for -frames (1 to 10000000 frames)
-time -1|bad value '-1' for -time (0 to 86400 seconds)
-host -join 127.0.0.1|-host and -join exclude each other
-join 127.0.0.1:0|bad address '127.0.0.1:0'
-join :7777|bad address ':7777'
-join 127.0.0.1:port|bad address '127.0.0.1:port'
EOF
    echo "PASSED"
    ;;
profiler)
    profiled 1234 "$SAVED/a"
    profiled 1234 "$SAVED/b"
    for run in a b; do
        rows=$(ls "$SAVED/$run"/Profiling/PCG/PCGGeneration_*_Rows.csv 2>/dev/null | head -n 1)
        [ -n "$rows" ] || { cat "$SAVED/$run.out"; fail "no rows file in run $run"; }
        head -n 1 "$rows" | grep -q '^Graph,Owner,Level,GridSize,GridCoord,' || fail "the rows file has no header"
        grep -q '^"WorldGeneration",' "$rows" || fail "the world's generation is not recorded"
        ls "$SAVED/$run"/Profiling/PCG/PCGGeneration_*_Summary.csv >/dev/null 2>&1 || fail "no summary file in run $run"
        ls "$SAVED/$run"/Profiling/PCG/Fingerprints/*.txt >/dev/null 2>&1 || fail "no fingerprint dump in run $run"
        cat "$SAVED/$run"/Profiling/PCG/Fingerprints/*.txt >"$SAVED/$run.dumps"
    done
    cat "$SAVED/a.dumps"
    grep -q '^# graph WorldGeneration ' "$SAVED/a.dumps" || fail "the dump has no header"
    cmp "$SAVED/a.dumps" "$SAVED/b.dumps" || fail "the same seed gave other fingerprint dumps"
    # The files go only below the saved-data folder.
    profiled 1234 "$SAVED/c" -exec "tw.PCGProfiler.CsvDirectory $SAVED/elsewhere"
    grep -q "is not inside the saved-data folder" "$SAVED/c.out" || { cat "$SAVED/c.out"; fail "an outside directory was not refused"; }
    grep -q "Could not write the PCG generation CSV files to $SAVED/elsewhere" "$SAVED/c.out" || fail "the refusal is not reported"
    [ ! -e "$SAVED/elsewhere" ] || fail "files were written outside the saved-data folder"
    echo "PASSED"
    ;;
commands)
    # The developer console checks every command first; its refusal is the error.
    expect_status 1 "$SAVED/out" -quiet -exec "voxel.HoldNewStates banana"
    grep -q "^tarnwick: the command 'voxel.HoldNewStates banana' was refused: Value requires a decimal integer within the range of int32.$" "$SAVED/out" ||
        { cat "$SAVED/out"; fail "the refused command is not named with the console's sentence"; }
    expect_status 1 "$SAVED/out" -quiet -exec "tw.Game.Save Slot1"
    grep -q "^tarnwick: the command 'tw.Game.Save Slot1' was refused: Cheats are disabled for this player.$" "$SAVED/out" ||
        { cat "$SAVED/out"; fail "a cheat without a player was not refused"; }
    expect_status 0 "$SAVED/out" -quiet -exec "voxel.HoldNewStates 1"
    # A typed suffix keeps only its plain characters: the collection stays in the snapshot folder.
    expect_status 0 "$SAVED/out" -quiet -saved "$SAVED/collection" -exec "TW.ObjListToCollection ../../../../../tw_escape_$$"
    ls "$SAVED/collection/Profiling/AssetSnapshots/"*"_tw_escape_$$.collection" >/dev/null 2>&1 ||
        { find "$SAVED/collection" -name '*.collection'; fail "the collection is not in the snapshot folder under its plain name"; }
    [ -z "$(find "$SAVED" / -maxdepth 1 -name "tw_escape_$$*" 2>/dev/null)" ] || fail "the collection left its folder"
    echo "PASSED"
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
