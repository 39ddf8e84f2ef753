#!/bin/sh
# Checks of the default run's saves, each in a saved-data folder of its own that is removed
# afterwards. Usage: saves.sh <tarnwick> <case>
#   continue  a run's game flow saves at once and on the interval, the run at its end, in turn into
#             AutoSave_0, 1, 2, 0, ...;
#             -continue loads the newest save: the clock stands where it stood, the player's
#             character where its saved record puts it, and the rotation goes on
#   damaged   -continue passes over a newest save that is damaged (flipped, both file and backup
#             truncated) or of a newer save version for the newest one that loads, by save time,
#             and says so; with none that
#             loads it fails and leaves them as they are
#   failed-load  a save that does not load is kept aside and the save before it continued, said on
#             the result line; when none loads, the run stops before anything is saved, also when it
#             is killed
#   population  the default run records wildlife in the cells around the player (some of it
#             budgeted by the village's location) and saves the records; -continue brings the
#             same records back (and adds none)
#   foliage   a script run by -exec replaces the interactable foliage west of the player start for
#             good; the save holds the records, and -continue brings each back: the same foliage
#             stands (that of the same world without the script, less the replaced) and the same
#             records are kept
#   in-use    a world played by one process is refused to another, with a clear message, and free
#             again once that process has ended (or was killed)
#   empty-slot  a newest slot emptied to "{}", "[]" or nothing is skipped as damaged and kept aside
#   character a damaged player file of the newest slot: the world continues from it, the character
#             from the newest older slot that reads, said on the result line; the damaged copy is
#             kept aside and the next save is whole; with no copy that reads, a new character, said
#   mixed     a slot holding a whole player file other than the one its world file was written
#             with is refused and skipped, the slot before it loads; alone, it is refused as
#             unreadable and left as it is
#   identity  three continues keep one identity library, with the player's saved display name
#   signals   SIGINT or SIGTERM right after the world is made: the run saves as its end does, exit 0
#   killed    runs killed with SIGKILL at random moments while they save every 0.2 s never lose
#             the previous save: every run after a kill loads a save at most one interval older
#             than the kill, every slot written stays whole and loads on its own
set -u
PROGRAM="$1"
CASE="$2"
SAVED=$(mktemp -d)
trap 'rm -rf "$SAVED"' EXIT

. "$(dirname "$0")/common.sh"

# The world files of a world's folder, newest first, as "<time> <path>".
world_files() {
    for FILE in "$1"/*/*.json; do
        [ -f "$FILE" ] || continue
        SLOT=$(basename "$(dirname "$FILE")")
        [ "$(basename "$FILE" .json)" = "$SLOT" ] && find "$FILE" -printf '%T@ %p\n'
    done | sort -rn
}

# A file written whole ends with its checksum.
is_whole() {
    tail -c 40 "$1" | grep -q '"SaveChecksum":"[0-9A-F]\{8\}"}$'
}

# The record count of a run's population line.
population_records() {
    sed -n 's/^Population: \([0-9]*\) records, [0-9]* actors around players\(, .*\)\{0,1\}$/\1/p' "$1" | head -n 1
}

case "$CASE" in
population)
    expect_status 0 "$SAVED/first" -seed 4242 -world Wildlife -saved "$SAVED/a"
    RECORDS=$(population_records "$SAVED/first")
    [ "${RECORDS:-0}" -gt 0 ] || fail "the run recorded no population around the player"
    grep -q 'AT_Wildlife' "$SAVED/a/SaveGames/Wildlife"/AutoSave_*/AutoSave_*.json || fail "no save holds the population"
    # The village's type brings a population of its own: records budgeted by the location.
    grep -q '"ActorBudgetSource.Location"' "$SAVED/a/SaveGames/Wildlife"/AutoSave_*/AutoSave_*.json ||
        fail "no population record came from a location's budget"
    expect_status 0 "$SAVED/second" -continue -saved "$SAVED/a"
    grep -q '^Save loaded: ' "$SAVED/second" || fail "no save was loaded"
    [ "$(population_records "$SAVED/second")" = "$RECORDS" ] || fail "the $RECORDS population records did not come back as they were"
    ! grep -q 'Error' "$SAVED/first" "$SAVED/second" || fail "the runs logged errors"
    # The campsites around the start: the four placed campsites offer one kind, so one anchor hosts it,
    # with a lantern at each of its two lantern sockets and its gnome at the seat. Campsites are not
    # saved: the continued run claims one again.
    for RUN in first second; do
        grep -q '^Population: .*, 1 campsite (Campsite.Kind.GnomeCamp 1) with 3 occupants$' "$SAVED/$RUN" ||
            fail "the $RUN run's population line has not the one gnome camp with its lanterns and its gnome"
    done
    echo "PASSED"
    ;;
foliage)
    SCRIPT="$(cd "$(dirname "$0")" && pwd)/Scripts/ReplaceFoliage.as"
    # "Interactable foliage: N instances in C components, R replaced" as "N R".
    foliage_counts() {
        sed -n 's/^Interactable foliage: \([0-9]*\) instances in [0-9]* components, \([0-9]*\) replaced$/\1 \2/p' "$1" | head -n 1
    }
    expect_status 0 "$SAVED/untouched" -seed 4242 -world Untouched -saved "$SAVED/b"
    set -- $(foliage_counts "$SAVED/untouched")
    ALL="${1:-0}"
    [ "$ALL" -gt 0 ] && [ "${2:-1}" -eq 0 ] || fail "the world has no interactable foliage, or replaced some unasked"
    expect_status 0 "$SAVED/first" -seed 4242 -world Foliage -saved "$SAVED/a" -exec "Script.Run $SCRIPT"
    grep -q 'Foliage replacement check: the west is cleared' "$SAVED/first" || fail "the script did not clear the west"
    set -- $(foliage_counts "$SAVED/first")
    STANDING="${1:-0}"
    REPLACED="${2:-0}"
    [ "$REPLACED" -gt 0 ] && [ "$STANDING" -gt 0 ] || fail "the script replaced $REPLACED instances and left $STANDING"
    [ $((STANDING + REPLACED)) -eq "$ALL" ] || fail "$STANDING standing and $REPLACED replaced are not the $ALL instances of the world"
    grep -q '"ReplacedInstanceList"' "$SAVED/a/SaveGames/Foliage"/AutoSave_*/AutoSave_*.json || fail "no save holds the replaced instances"
    expect_status 0 "$SAVED/second" -continue -saved "$SAVED/a"
    grep -q '^Save loaded: ' "$SAVED/second" || fail "no save was loaded"
    [ "$(foliage_counts "$SAVED/second")" = "$STANDING $REPLACED" ] ||
        fail "the continued world has '$(foliage_counts "$SAVED/second")', not $STANDING standing and $REPLACED replaced"
    ! grep -q 'Error' "$SAVED/first" "$SAVED/second" || fail "the runs logged errors"
    echo "PASSED"
    ;;
continue)
    expect_status 0 "$SAVED/first" -seed 4242 -world Saves -time 2.5 -autosave 1 -saved "$SAVED/a"
    cat "$SAVED/first" | grep -v '^Log'
    # The game flow starts saving while the world is made (at once, then on the interval, which
    # counts the frames after creation too), so the rotation is longer than the -time alone. Each
    # save's file lands after those of the saves asked before it, however long they take to write.
    SAVES=$(grep '^World saved: ' "$SAVED/first" | cut -d' ' -f3 | tr '\n' ' ')
    echo "$SAVES" | awk '{ if (NF < 4) exit 1; for (I = 1; I <= NF; ++I) if ($I != "AutoSave_" ((I - 1) % 3)) exit 1 }' ||
        fail "the saves were '$SAVES'"
    [ "$(grep -c '^Game flow: RZ_LoadGame_Task started$' "$SAVED/first")" -eq 1 ] || fail "the game flow did not load the game once"
    ! grep -q 'Error' "$SAVED/first" || fail "the first run logged errors"
    CLOCK=$(grep '^World clock: ' "$SAVED/first" | tail -n 1)
    WORLD="$SAVED/a/SaveGames/Saves"
    END=$(echo "$SAVES" | awk '{ print $NF }')
    [ "$(world_files "$WORLD" | head -n 1 | cut -d' ' -f2)" = "$WORLD/$END/$END.json" ] || fail "the end's save is not the newest"
    # The staging copy lies in its own folder, not among the world's slots.
    [ -f "$WORLD/Staging/StagingSave.json" ] || fail "no staging save in the world's folder Staging"
    [ ! -e "$WORLD/StagingSave" ] || fail "the staging save lies among the world's slots"
    # The player's character is in the player's file, not in the world's.
    PLAYER=$(ls "$WORLD"/$END/ServerPlayerData/*.json)
    grep -q 'TarnwickPlayerGnome' "$PLAYER" || fail "the player's file holds no character"
    ! grep -q 'TarnwickPlayerGnome' "$WORLD/$END/$END.json" || fail "the world's file holds the player's character"
    # Moved in the save (a file without a checksum is read unchecked, and a world file that names no
    # files of its folder reads with whatever they hold): the continued character stands where the
    # save puts it.
    sed -i -e 's#\("Path":"/Script/TarnwickGame.TarnwickPlayerGnome","Outer":"[0-9A-F]*","Transform":"\)[^,|]*,[^,|]*,#\11234.000000,-567.000000,#' \
        -e 's/,"SaveChecksum":"[0-9A-F]*"}$/}/' "$PLAYER"
    grep -q '"Transform":"1234.000000,-567.000000,' "$PLAYER" || fail "the test could not move the saved character"
    grep -q '"SaveFiles":{' "$WORLD/$END/$END.json" || fail "the world's file names no files of its save"
    sed -i -e 's/,"SaveFiles":{[^}]*}//' -e 's/,"SaveChecksum":"[0-9A-F]*"}$/}/' "$WORLD/$END/$END.json"

    expect_status 0 "$SAVED/second" -continue -saved "$SAVED/a"
    grep -v '^Log' "$SAVED/second"
    grep -q "^Save loaded: $END\$" "$SAVED/second" || fail "the newest save was not loaded"
    [ "$(grep '^World clock: ' "$SAVED/second" | head -n 1)" = "$CLOCK" ] || fail "the clock did not come back ($CLOCK)"
    echo "$CLOCK" | grep -q '(clock actors: 1)$' || fail "not one clock"
    grep -q '^Player character at X=1234.0 Y=-567.0 ' "$SAVED/second" || fail "the player's character did not come back"
    # The saved counter goes on with the rotation; the start's and the end's saves, asked one right
    # after the other, land in the order they were asked, so the end's is the newest.
    N=${END#AutoSave_}
    WANT=$(printf 'AutoSave_%d AutoSave_%d ' $(((N + 1) % 3)) $(((N + 2) % 3)))
    AGAIN=$(grep '^World saved: ' "$SAVED/second" | cut -d' ' -f3 | tr '\n' ' ')
    [ "$AGAIN" = "$WANT" ] || fail "the continued run saved '$AGAIN', not '$WANT'"
    ! grep -q 'Error' "$SAVED/second" || fail "continuing logged errors"
    echo "PASSED"
    ;;
in-use)
    expect_status 0 "$SAVED/run0" -quiet -seed 4646 -world Busy -saved "$SAVED/a"
    WORLD="$SAVED/a/SaveGames/Busy"
    "$PROGRAM" -continue -time 30 -autosave 0.3 -saved "$SAVED/a" >"$SAVED/first" 2>&1 &
    PID=$!
    WAITED=0
    while ! grep -q "^World 'Busy' continued" "$SAVED/first" && [ $WAITED -lt 600 ]; do sleep 0.05; WAITED=$((WAITED + 1)); done
    grep -q "^World 'Busy' continued" "$SAVED/first" || { kill $PID; cat "$SAVED/first"; fail "the first run did not continue the world"; }
    # While it plays, a second process may neither continue it nor create it again.
    expect_status 1 "$SAVED/second" -quiet -continue -saved "$SAVED/a"
    grep -q "^tarnwick: world creation failed: world 'Busy' is in use by another process$" "$SAVED/second" ||
        { kill $PID; cat "$SAVED/second"; fail "the second process was not refused"; }
    expect_status 1 "$SAVED/third" -quiet -continue -world Busy -saved "$SAVED/a"
    grep -q "world 'Busy' is in use by another process" "$SAVED/third" || { kill $PID; cat "$SAVED/third"; fail "-world Busy was not refused"; }
    ! grep -q '^World saved: ' "$SAVED/second" "$SAVED/third" || { kill $PID; fail "a refused process saved"; }
    # Another world of the same folder is played meanwhile.
    expect_status 0 "$SAVED/other" -quiet -seed 4747 -world Free -saved "$SAVED/a"
    kill -INT $PID
    wait $PID
    STATUS=$?
    [ "$STATUS" -eq 0 ] || { cat "$SAVED/first"; fail "the first run gave exit status $STATUS"; }
    # Once it has ended, the world is free again; also after a process holding it was killed.
    "$PROGRAM" -continue -world Busy -time 30 -saved "$SAVED/a" >"$SAVED/killed" 2>&1 &
    PID=$!
    WAITED=0
    while ! grep -q "^World 'Busy' continued" "$SAVED/killed" && [ $WAITED -lt 600 ]; do sleep 0.05; WAITED=$((WAITED + 1)); done
    kill -9 $PID
    wait $PID 2>/dev/null
    expect_status 0 "$SAVED/after" -quiet -continue -world Busy -saved "$SAVED/a"
    echo "PASSED"
    ;;
killed)
    expect_status 0 "$SAVED/run0" -seed 4343 -world Killed -saved "$SAVED/a"
    WORLD="$SAVED/a/SaveGames/Killed"
    RUN=1
    while [ $RUN -le 6 ]; do
        "$PROGRAM" -continue -time 60 -autosave 0.2 -saved "$SAVED/a" >"$SAVED/run$RUN" 2>&1 &
        PID=$!
        # Once the run has loaded and saved, it is killed at some moment of its saving.
        WAITED=0
        while ! grep -q '^World saved: ' "$SAVED/run$RUN" && [ $WAITED -lt 600 ]; do sleep 0.05; WAITED=$((WAITED + 1)); done
        grep -q '^Save loaded: AutoSave_' "$SAVED/run$RUN" || { cat "$SAVED/run$RUN"; kill -9 $PID; fail "run $RUN loaded no save"; }
        sleep "0.$(( (RUN * 37) % 9 + 1 ))$(( RUN % 10 ))"
        kill -9 $PID
        wait $PID 2>/dev/null
        KILLED=$(date +%s.%N)
        # A write the kill cut short leaves its temporary file (the next save removes it).
        CUT=$(find "$WORLD" -name '*.tmp' | wc -l)
        echo "kill $RUN: $CUT writes cut short"
        NEWEST=$(world_files "$WORLD" | head -n 1)
        # At most one interval (and the time a save takes) is lost.
        AGE=$(echo "$KILLED $NEWEST" | awk '{ printf "%d", ($1 - $2) * 1000 }')
        [ "$AGE" -le 2000 ] || fail "after kill $RUN the newest save is $AGE ms old"
        # Every slot is whole, and the newest world file goes with a player file of its own save.
        for FILE in $(world_files "$WORLD" | cut -d' ' -f2) "$WORLD"/*/ServerPlayerData/*.json; do
            is_whole "$FILE" || fail "after kill $RUN $FILE is not whole"
        done
        # Its player file is not the one an earlier save of the same slot left (that one is older
        # than the other slots' files; saves that overlap under load may finish in either order).
        OLDEST=$(world_files "$WORLD" | sed -n 3p | cut -d' ' -f1)
        PLAYERS=$(dirname "$(echo "$NEWEST" | cut -d' ' -f2)")/ServerPlayerData
        PLAYER_TIME=$(find "$PLAYERS" -name '*.json' -printf '%T@\n' | head -n 1)
        [ -n "$PLAYER_TIME" ] || fail "after kill $RUN the newest save has no player file"
        awk -v P="$PLAYER_TIME" -v O="${OLDEST:-0}" -v N="$(echo "$NEWEST" | cut -d' ' -f1)" 'BEGIN { exit !(P > O && P <= N) }' ||
            fail "after kill $RUN the newest save's player file is from an earlier save"
        RUN=$((RUN + 1))
    done
    # The newest save loads; with it gone, the one before loads in its place.
    expect_status 0 "$SAVED/last" -continue -saved "$SAVED/a"
    grep -q "^Save loaded: AutoSave_" "$SAVED/last" || { cat "$SAVED/last"; fail "nothing loaded after the kills"; }
    grep -v '^Log' "$SAVED/last"
    for SLOT in AutoSave_0 AutoSave_1 AutoSave_2; do
        mkdir -p "$SAVED/one"
        rm -rf "$SAVED/one/a"
        cp -r "$SAVED/a" "$SAVED/one/a"
        for OTHER in AutoSave_0 AutoSave_1 AutoSave_2; do
            [ "$OTHER" = "$SLOT" ] || rm -rf "$SAVED/one/a/SaveGames/Killed/$OTHER"
        done
        expect_status 0 "$SAVED/one/out" -continue -saved "$SAVED/one/a"
        grep -q "^Save loaded: $SLOT$" "$SAVED/one/out" || { cat "$SAVED/one/out"; fail "$SLOT alone was not loaded"; }
    done
    echo "PASSED"
    ;;
damaged)
    # Three slots saved out of their slot order: AutoSave_1 newest, then AutoSave_2, then AutoSave_0.
    expect_status 0 "$SAVED/run0" -seed 4444 -world Damaged -time 1.5 -autosave 0.5 -saved "$SAVED/a"
    WORLD="$SAVED/a/SaveGames/Damaged"
    rm -f "$WORLD"/*/*.json.bak
    touch -d '2026-01-01 10:00:00' "$WORLD/AutoSave_0/AutoSave_0.json"
    touch -d '2026-01-01 10:02:00' "$WORLD/AutoSave_1/AutoSave_1.json"
    touch -d '2026-01-01 10:01:00' "$WORLD/AutoSave_2/AutoSave_2.json"
    # Each case: a copy of the world, the newest slot damaged as the case says, the slot it must load.
    for KIND in flipped truncated old-backup new-backup newer; do
        rm -rf "$SAVED/$KIND"
        cp -a "$SAVED/a" "$SAVED/$KIND"
        FILE="$SAVED/$KIND/SaveGames/Damaged/AutoSave_1/AutoSave_1.json"
        LOADS=AutoSave_2
        case "$KIND" in
        truncated)
            head -c 5000 "$FILE" >"$FILE.bak"
            touch -d '2026-01-01 10:03:00' "$FILE.bak"
            truncate -s 6000 "$FILE"
            LOADS=AutoSave_2
            ;;
        old-backup | new-backup)
            cp -p "$FILE" "$FILE.bak"
            STAMP='2026-01-01 09:59:00'; LOADS=AutoSave_2
            [ "$KIND" = new-backup ] && { STAMP='2026-01-01 10:05:00'; LOADS=AutoSave_1; }
            touch -d "$STAMP" "$FILE.bak"
            ;;
        newer)
            # Whole (no checksum: read unchecked), but of a save version this game does not know.
            sed -i -e 's/"SaveSystemVersion":[-0-9]*/"SaveSystemVersion":999/' -e 's/,"SaveChecksum":"[0-9A-F]*"}$/}/' "$FILE"
            grep -q '"SaveSystemVersion":999' "$FILE" || fail "the test could not change the save version"
            touch -d "2026-01-01 10:02:00" "$FILE"
            ;;
        esac
        [ "$KIND" = truncated ] || [ "$KIND" = newer ] || { printf '\040' | dd of="$FILE" bs=1 seek=3000 conv=notrunc 2>/dev/null; touch -d '2026-01-01 10:02:00' "$FILE"; }
        expect_status 0 "$SAVED/$KIND.out" -continue -saved "$SAVED/$KIND"
        grep -q "^Save loaded: $LOADS\$" "$SAVED/$KIND.out" || { grep -v '^Log' "$SAVED/$KIND.out"; fail "$KIND: $LOADS was not loaded"; }
        NOTE="skipping the damaged save AutoSave_1"
        [ "$KIND" = new-backup ] && NOTE="loading the backup of the damaged save AutoSave_1"
        [ "$KIND" = newer ] && NOTE="skipping the save AutoSave_1 of a newer game"
        [ "$KIND" = newer ] && { grep -q "AutoSave_1.json cannot be read: the save was written by a newer version of the game (save version 999; this game reads up to 1)" "$SAVED/$KIND.out" ||
            fail "the newer save was not refused with its reason"; }
        grep -q "^World 'Damaged' continued with seed 4444 .*, $NOTE\$" "$SAVED/$KIND.out" ||
            { grep -v '^Log' "$SAVED/$KIND.out"; fail "$KIND: the result line does not say that the damaged save was skipped"; }
    done
    # No slot loads: the run fails, and the slots stay as they were.
    for SLOT in AutoSave_0 AutoSave_1 AutoSave_2; do truncate -s 100 "$WORLD/$SLOT/$SLOT.json"; done
    BEFORE=$(find "$WORLD" -type f | sort | xargs md5sum)
    expect_status 1 "$SAVED/none.out" -continue -saved "$SAVED/a"
    grep -q "^tarnwick: world creation failed: none of the saves of the world 'Damaged' can be read (the damaged save AutoSave_[012], the damaged save AutoSave_[012], the damaged save AutoSave_[012]); nothing was saved over them\$" \
        "$SAVED/none.out" || { cat "$SAVED/none.out"; fail "no clear error when no save can be read"; }
    [ "$BEFORE" = "$(find "$WORLD" -type f | sort | xargs md5sum)" ] || fail "the unreadable slots were changed"
    echo "PASSED"
    ;;
failed-load)
    expect_status 0 "$SAVED/run0" -seed 4545 -world Refused -time 1.5 -autosave 0.5 -saved "$SAVED/a"
    WORLD="$SAVED/a/SaveGames/Refused"
    NEWEST=$(world_files "$WORLD" | head -n 1 | cut -d' ' -f2)
    NEXT=$(world_files "$WORLD" | sed -n 2p | cut -d' ' -f2)
    SLOT=$(basename "$NEWEST" .json)
    # Whole (no checksum: read unchecked, and no list of its files), but holding a record of no kind:
    # the load refuses it.
    refuse() {
        sed -i -e 's/^{/{"0123456789ABCDEF0123456789ABCDEF":{"Path":"\/Script\/Engine.Actor","Type":3},/' -e 's/,"SaveChecksum":"[0-9A-F]*"}$/}/' \
            -e 's/,"SaveFiles":{[^}]*}//' "$1"
    }
    refuse "$NEWEST"
    cp "$NEWEST" "$SAVED/refused"
    # A save that does not load is handled as a damaged one: kept aside as it is, the save before it
    # continued, and the result line says so.
    expect_status 0 "$SAVED/out" -continue -saved "$SAVED/a"
    grep -q "^Save loaded: $(basename "$NEXT" .json)\$" "$SAVED/out" || { grep -v '^Log' "$SAVED/out"; fail "the save before the one that did not load was not continued"; }
    grep -q "^World 'Refused' continued with seed 4545 .*, skipping the damaged save $SLOT\$" "$SAVED/out" ||
        { grep -v '^Log' "$SAVED/out"; fail "the result line does not say the save that did not load was skipped"; }
    grep -q "the world save '$SLOT' did not load (Saved record has no known kind: 0123456789ABCDEF0123456789ABCDEF)" "$SAVED/out" ||
        fail "the reason the save did not load is not logged"
    cmp -s "$NEWEST.damaged" "$SAVED/refused" || fail "the save that does not restore was not kept aside as it was"
    # No save of the world restores: the run fails before anything is saved, names what is left, and
    # the saves stay as they were (kept aside as they are), also when the run is killed.
    expect_status 0 "$SAVED/again" -quiet -seed 4646 -world Nothing -time 1.5 -autosave 0.5 -saved "$SAVED/b"
    WORLD="$SAVED/b/SaveGames/Nothing"
    for FILE in $(world_files "$WORLD" | cut -d' ' -f2); do refuse "$FILE"; done
    slot_sums() {
        find "$WORLD" -type f -path '*AutoSave_*' | while read -r FILE; do echo "$(md5sum <"$FILE" | cut -d' ' -f1) ${FILE%.damaged}"; done | sort -k 2
    }
    BEFORE=$(slot_sums)
    expect_status 1 "$SAVED/none" -continue -time 5 -saved "$SAVED/b"
    grep -q "^tarnwick: the save 'AutoSave_[012]' did not load: Saved record has no known kind: 0123456789ABCDEF0123456789ABCDEF; nothing was saved, the saves that remain: none\$" "$SAVED/none" ||
        { grep -v '^Log' "$SAVED/none"; fail "no clear error naming the reason when no save restores"; }
    ! grep -q '^World saved: ' "$SAVED/none" || fail "the failed run saved"
    ! grep -q "^World 'Nothing' continued" "$SAVED/none" || fail "the failed run says the world was continued"
    [ "$BEFORE" = "$(slot_sums)" ] || fail "the failed run changed the saves"
    for DELAY in 0.3 0.8 1.5 2.5; do
        for FILE in "$WORLD"/AutoSave_*/*.damaged; do mv "$FILE" "${FILE%.damaged}"; done
        "$PROGRAM" -continue -time 60 -autosave 0.2 -saved "$SAVED/b" >"$SAVED/killed" 2>&1 &
        PID=$!
        sleep $DELAY
        kill -9 $PID 2>/dev/null
        wait $PID 2>/dev/null
        [ "$BEFORE" = "$(slot_sums)" ] || fail "a failed run killed after $DELAY s changed the saves"
    done
    echo "PASSED"
    ;;
empty-slot)
    # The newest slot's file emptied to "{}", "[]" or nothing: a save that cannot be loaded is a damaged
    # one, kept aside as it is, skipped with the note, and the slot before it continued.
    expect_status 0 "$SAVED/run0" -seed 5252 -world Emptied -time 1.5 -autosave 0.5 -saved "$SAVED/a"
    for CONTENT in '{}' '[]' ''; do
        rm -rf "$SAVED/b"
        cp -a "$SAVED/a" "$SAVED/b"
        WORLD="$SAVED/b/SaveGames/Emptied"
        NEWEST=$(world_files "$WORLD" | sed -n 1p | cut -d' ' -f2)
        NEXT=$(world_files "$WORLD" | sed -n 2p | cut -d' ' -f2)
        printf '%s' "$CONTENT" >"$NEWEST"
        touch -d '2099-01-01 00:00:00' "$NEWEST"
        expect_status 0 "$SAVED/out" -quiet -continue -saved "$SAVED/b"
        grep -q "^World 'Emptied' continued with seed 5252 .*, skipping the damaged save $(basename "$NEWEST" .json)\$" "$SAVED/out" ||
            { cat "$SAVED/out"; fail "'$CONTENT': the result line does not say the emptied save was skipped"; }
        [ "$(cat "$NEWEST.damaged")" = "$CONTENT" ] || fail "'$CONTENT': the emptied save was not kept aside as it was"
        expect_status 0 "$SAVED/again" -continue -saved "$SAVED/b"
        grep -q "^Save loaded: AutoSave_" "$SAVED/again" || fail "'$CONTENT': the next continue loaded nothing"
    done
    echo "PASSED"
    ;;
character)
    # Three slots; the newest one's player file damaged (one flipped bit): the world continues from
    # that slot, the character from the newest older slot, and the result line says so.
    expect_status 0 "$SAVED/run0" -seed 4848 -world Chars -time 1.5 -autosave 0.5 -saved "$SAVED/a"
    WORLD="$SAVED/a/SaveGames/Chars"
    NEWEST=$(world_files "$WORLD" | sed -n 1p | cut -d' ' -f2)
    OLDER=$(world_files "$WORLD" | sed -n 2p | cut -d' ' -f2)
    SLOT=$(basename "$NEWEST" .json)
    BEFORE=$(basename "$OLDER" .json)
    PLAYER=$(ls "$(dirname "$NEWEST")"/ServerPlayerData/*.json)
    printf '\001' | dd of="$PLAYER" bs=1 seek=700 conv=notrunc 2>/dev/null
    cp "$PLAYER" "$SAVED/damaged"
    expect_status 0 "$SAVED/second" -continue -saved "$SAVED/a"
    grep -q "^Save loaded: $SLOT\$" "$SAVED/second" || { grep -v '^Log' "$SAVED/second"; fail "the world did not continue from $SLOT"; }
    grep -q "^World 'Chars' continued with seed 4848 .*, the character of [^ ]* comes from the save $BEFORE\$" "$SAVED/second" ||
        { grep -v '^Log' "$SAVED/second"; fail "the result line does not say the character came from $BEFORE"; }
    # The damaged copy is kept as it was, where it lay; nothing was written over it.
    cmp -s "$PLAYER.damaged" "$SAVED/damaged" || fail "the damaged copy was not kept aside as it was"
    ! grep -q 'plays a new one' "$SAVED/second" || fail "the player got a new character"
    # The run's saves are whole, and the next continue loads the character from the world's own save.
    for FILE in "$WORLD"/*/ServerPlayerData/*.json; do is_whole "$FILE" || fail "$FILE is not whole"; done
    expect_status 0 "$SAVED/third" -continue -saved "$SAVED/a"
    grep -q "^World 'Chars' continued with seed 4848 in [0-9]* frames ([0-9.]* s of game time)\$" "$SAVED/third" ||
        { grep -v '^Log' "$SAVED/third"; fail "the next continue did not load the character of its own save"; }
    [ -f "$PLAYER.damaged" ] || fail "the damaged copy went"
    # No copy of the character reads: the player plays a new one, and says so; every copy is kept.
    for FILE in "$WORLD"/AutoSave_*/ServerPlayerData/*.json; do
        printf '\001' | dd of="$FILE" bs=1 seek=700 conv=notrunc 2>/dev/null
        rm -f "$FILE.bak"
    done
    expect_status 0 "$SAVED/fourth" -continue -saved "$SAVED/a"
    grep -q "^World 'Chars' continued with seed 4848 .*, no saved character of [^ ]* could be loaded: it plays a new one\$" "$SAVED/fourth" ||
        { grep -v '^Log' "$SAVED/fourth"; fail "the result line does not say that no character could be loaded"; }
    [ "$(ls "$WORLD"/AutoSave_*/ServerPlayerData/*.json.damaged* | wc -l)" -ge 3 ] || fail "the damaged copies were not all kept"
    echo "PASSED"
    ;;
mixed)
    # The newest slot's player file replaced by another whole one, as a process stopped between the
    # files of a save leaves it: that slot is refused and skipped, the one before it loads.
    expect_status 0 "$SAVED/run0" -seed 4949 -world Mixed -time 1.5 -autosave 0.5 -saved "$SAVED/a"
    WORLD="$SAVED/a/SaveGames/Mixed"
    NEWEST=$(world_files "$WORLD" | sed -n 1p | cut -d' ' -f2)
    OLDER=$(world_files "$WORLD" | sed -n 2p | cut -d' ' -f2)
    SLOT=$(basename "$NEWEST" .json)
    NAME=$(basename "$(ls "$(dirname "$NEWEST")"/ServerPlayerData/*.json)")
    # A whole player file, but not the one the slot's world file was written with (the same record
    # written without its checksum: whole, read unchecked, other bytes).
    FILE="$(dirname "$NEWEST")/ServerPlayerData/$NAME"
    sed -i -e 's/,"SaveChecksum":"[0-9A-F]*"}$/}/' "$FILE"
    ! grep -q '"SaveChecksum"' "$FILE" || fail "the test could not rewrite the player's file"
    cp -a "$SAVED/a" "$SAVED/b"
    expect_status 0 "$SAVED/second" -continue -saved "$SAVED/b"
    grep -q "^Save loaded: $(basename "$OLDER" .json)\$" "$SAVED/second" || { grep -v '^Log' "$SAVED/second"; fail "the slot before the mixed one was not loaded"; }
    grep -q "^World 'Mixed' continued with seed 4949 .*, skipping the damaged save $SLOT\$" "$SAVED/second" ||
        { grep -v '^Log' "$SAVED/second"; fail "the result line does not say the mixed slot was skipped"; }
    grep -q "$SLOT.json cannot be read: its file ServerPlayerData/$NAME is not the one it was saved with" "$SAVED/second" ||
        fail "the reason the slot was refused is not logged"
    # That slot alone: no save of the world can be read, and nothing is saved over it.
    for OTHER in "$WORLD"/AutoSave_*; do [ "$OTHER" = "$(dirname "$NEWEST")" ] || rm -rf "$OTHER"; done
    BEFORE=$(find "$WORLD" -type f -path '*AutoSave_*' | sort | xargs md5sum)
    expect_status 1 "$SAVED/alone" -continue -saved "$SAVED/a"
    grep -q "^tarnwick: world creation failed: none of the saves of the world 'Mixed' can be read (the damaged save $SLOT); nothing was saved over them\$" "$SAVED/alone" ||
        { cat "$SAVED/alone"; fail "the mixed slot alone was not refused"; }
    [ "$BEFORE" = "$(find "$WORLD" -type f -path '*AutoSave_*' | sort | xargs md5sum)" ] || fail "the refused slot was changed"
    echo "PASSED"
    ;;
identity)
    # Three continues: the world's save holds one identity library, and a display name saved for the
    # player (set in the save) is the one every later save holds.
    expect_status 0 "$SAVED/run0" -seed 4242 -world Names -saved "$SAVED/a"
    WORLD="$SAVED/a/SaveGames/Names"
    NEWEST=$(world_files "$WORLD" | head -n 1 | cut -d' ' -f2)
    sed -i -e 's/\(\["Player","player:[^"]*"\]},{"Data":\["[A-Za-z]*"\]},"\)[^"]*"/\1Renamed9"/' -e 's/,"SaveChecksum":"[0-9A-F]*"}$/}/' "$NEWEST"
    grep -q '"Renamed9"' "$NEWEST" || fail "the test could not rename the player in the save"
    for RUN in 1 2 3; do
        expect_status 0 "$SAVED/run$RUN" -continue -saved "$SAVED/a"
        NEWEST=$(world_files "$WORLD" | head -n 1 | cut -d' ' -f2)
        LIBRARIES=$(grep -o '"Path":"/Script/TarnwickGame.RZ_TovelkIdentityLibraryState"' "$NEWEST" | wc -l)
        [ "$LIBRARIES" -eq 1 ] || fail "after continue $RUN the save holds $LIBRARIES identity libraries"
        grep -q '"Renamed9"' "$NEWEST" || fail "after continue $RUN the save lost the player's saved display name"
    done
    for RUN in 0 3; do
        grep -q '^Population: .*, 1 campsite (Campsite.Kind.GnomeCamp 1) with 3 occupants$' "$SAVED/run$RUN" ||
            fail "run $RUN: the campsite's gnome, an identity of the library, is not at its seat"
    done
    echo "PASSED"
    ;;
signals)
    # SIGINT or SIGTERM right after the world is made (a -time 0 run still finishing its report): the
    # run ends as its end does, saving, with exit 0.
    for SIGNAL in INT TERM; do
        "$PROGRAM" -seed 5151 -world "Sig$SIGNAL" -saved "$SAVED/a" >"$SAVED/$SIGNAL" 2>&1 &
        PID=$!
        WAITED=0
        while ! grep -q '^Terrain fingerprint: ' "$SAVED/$SIGNAL" && [ $WAITED -lt 600 ]; do sleep 0.05; WAITED=$((WAITED + 1)); done
        grep -q '^Terrain fingerprint: ' "$SAVED/$SIGNAL" || { kill -9 $PID; cat "$SAVED/$SIGNAL"; fail "the world was not made"; }
        kill -$SIGNAL $PID
        wait $PID
        STATUS=$?
        [ "$STATUS" -eq 0 ] || { grep -v '^Log' "$SAVED/$SIGNAL"; fail "SIG$SIGNAL after creation gave exit status $STATUS"; }
        grep -q "^World 'Sig$SIGNAL' created with seed 5151 " "$SAVED/$SIGNAL" || fail "SIG$SIGNAL: no summary"
        SAVES=$(grep '^Saves: ' "$SAVED/$SIGNAL")
        [ "$SAVES" = "Saves: AutoSave_0, AutoSave_1" ] || { grep -v '^Log' "$SAVED/$SIGNAL"; fail "SIG$SIGNAL: the run saved '$SAVES', not the start's and the end's save"; }
        for FILE in "$SAVED/a/SaveGames/Sig$SIGNAL"/AutoSave_*/AutoSave_*.json; do is_whole "$FILE" || fail "$FILE is not whole"; done
        expect_status 0 "$SAVED/$SIGNAL.next" -quiet -continue -world "Sig$SIGNAL" -saved "$SAVED/a"
    done
    echo "PASSED"
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
