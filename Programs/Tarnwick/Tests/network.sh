#!/bin/sh
# Checks of hosting and joining over UDP on this machine, each bounded in time. Hosts listen on a
# free port of their own choosing (-port 0), so runs on one machine do not collide.
# Usage: network.sh <tarnwick> <case> [<TarnwickNetPeers>]
#   lost-host   a client whose host is killed stops within seconds: "lost connection to the host", exit 1
#   no-answer   joining a port where nothing listens: "no answer from <address>" after the
#               connection time-out, exit 1
#   no-seed     a client whose time is up before the host's seed came: "the world seed did not
#               arrive from <address>", exit 1
#   streaming   a host's lines reach a file while it runs, not only when it exits
#   join        a client joining a host prints the seed the host chose; each goes through its game
#               flow (loading screen shown, gnome spawned, screen cleared); both gnomes stand on the
#               ground ("Players: 2, pawns on ground: 2" on both sides), each side sees the other's
#   refused     a client that a full host refuses says why ("Server full.") and exits 1
#   host-saves  a host's game flow saves the world at once, and the host saves it at its end
#   rejoin      a player who leaves is saved into the host's running save, which it gets back when
#               it rejoins; the host's last save carries it; a player file the host cannot load is
#               kept aside and the player told
#   rejoin-place  a player walks (-exec "EnhancedInput.HoldAction ..."), leaves and rejoins: its
#               gnome comes back where it stood when it left, not at the start
#   ability     a joined player presses the wave input (-exec "EnhancedInput.InjectAction ..."): its gnome's
#               ability, granted from the gnome's data, is predicted on the client, confirmed by the
#               host and runs there with authority
#   cheats      a joined player's "Cheat God" is refused by a host that does not let clients cheat
#               (and the player is told so), and turns the player's god features on where the host's
#               Game.ini allows it
#   full-session  a host whose Game.ini takes 16 players plays on at its frame rate while 15
#               clients, from two addresses of this machine (-bind), are joined: every client
#               joins and exits 0, the host sees all 16 gnomes on the ground, and its frames keep
#               coming (at least 15 a second of its paced 100; the ratio is the bench's)
#   walk        a joined player holds its move input (-exec "EnhancedInput.HoldAction ..."): its
#               gnome walks at least 5 m on the host, which sees it where the walker stands, and a
#               second client, joined meanwhile, sees it there too
#   address-limit  a ninth client from an address that holds eight players already is refused
#               and says why ("Too many connections from this address."), exit 1
#   host-continues  a host names its world and saves on the interval asked; a joined player's record
#               is in its saves, and a host continuing the world keeps it in the saves it writes
#   joined-character  a joined player's file damaged in the newest save of a continued world: on
#               rejoining it plays on with its character of the newest older save, and is told
#               so; the damaged copy is kept aside, the host's last save holds the player whole
#   host-forever  a host with -time 0 hosts until SIGTERM (past the default 10 s), then saves and exits 0
#   signals     a host ends on SIGINT or SIGTERM with exit 0 and a last save, its client is told the
#               host ended the session and exits 0; a client ends on either signal with exit 0
#   same-identity  a client with the host's own player identity is refused as a second copy of it
#   spread      two players start on free spots: neither gnome stands on the other
#   dialogue    a host and a joined player each start the content dialogue (-exec "tw.Dialogue.Start
#               ..."): both print the same three lines and the one choice, take it, and get
#               their gnomes back when it ends
#   identity    first runs side by side in one fresh saved-data folder all take the one key left on
#               disk (one joins, the others are refused as the same player); a run without a usable
#               identity fails
#   creatures   a joined player sees the creatures the host's population spawned around the players:
#               each one the client sees stands where the host has one of its class, and every one
#               of the host's within 140 m of the client's gnome reaches the client
#   world-debug  a joined player whom the host lets cheat opens the world debugger in its window
#               (-exec "tw.WorldDebug"): the host's capture around the player reaches it in
#               acknowledged chunks and is decoded there ("Server report received: <n> observations");
#               shown after the query moved on, it carries the fact "capture.server"
#   flood-silent  links that never say hello, reopened as the host drops or refuses them, 64 from one
#               address and then 8 from each of 8 addresses (TarnwickNetPeers silent): real clients
#               that join meanwhile all get in, and the flood's links over an address's limit are
#               refused and told why
#   flood-hello   links that say hello and never join, 8 from each of 8 addresses (TarnwickNetPeers
#               hello-only): real clients that join meanwhile all get in
#   join-leave  200 fresh players join and leave (TarnwickNetPeers cycle): the host's memory comes back
#               within 10% of what it held at their start (after as many players before them and its
#               own first minutes over), each measured just after a collection, and its save slot
#               keeps the files of the newest MaxDepartedStrangers (here 8) of them only
# Every run keeps its saved data (the client's player identity among it) in a scratch folder.
set -u
PROGRAM="$1"
CASE="$2"
PEERS="${3:-}"
OUT=$(mktemp -d)
HOST_PID=""
PIDS=""
cleanup() {
    [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null
    for PID in $PIDS; do kill "$PID" 2>/dev/null; done
    # What was stopped has ended before its folder goes.
    wait 2>/dev/null
    rm -rf "$OUT"
}
trap cleanup EXIT

. "$(dirname "$0")/common.sh"

# The port a host printed in the file $1.
host_port() {
    sed -n 's/^Hosting on UDP port \([0-9]*\)$/\1/p' "$1"
}

# Waits up to $2 tenths of a second for the text $1 in the file $3.
wait_for() {
    TRIES=0
    while ! grep -q "$1" "$3" 2>/dev/null; do
        TRIES=$((TRIES + 1))
        [ "$TRIES" -le "$2" ] || return 1
        sleep 0.1
    done
}

# Starts a quiet host with the seed $1 on a free port for 30 s (saved data in $OUT/host-saved, or
# the options after the seed in its place); sets HOST_PID and PORT once it listens.
start_host() {
    SEED="$1"
    shift
    [ $# -gt 0 ] || set -- -saved "$OUT/host-saved"
    rm -f "$OUT/host"
    "$PROGRAM" ${HOST_QUIET--quiet} -host -port 0 -seed "$SEED" -time 30 "$@" >"$OUT/host" 2>&1 &
    HOST_PID=$!
    wait_for "Hosting on UDP port " 300 "$OUT/host" || { cat "$OUT/host"; fail "the host did not start"; }
    PORT=$(host_port "$OUT/host")
}

# Sends the signal $1 to the process $2 and waits for it; fails unless it exits with 0.
stop_with() {
    kill -"$1" "$2"
    wait "$2"
    STOPPED=$?
    [ "$STOPPED" -eq 0 ] || fail "SIGINT/SIGTERM ($1) ended the process with exit status $STOPPED"
}

# The newest save slot of the world folder $1.
newest_slot() {
    for FILE in "$1"/AutoSave_*/AutoSave_*.json; do
        [ -f "$FILE" ] && find "$FILE" -printf '%T@ %h\n'
    done | sort -rn | head -n 1 | cut -d' ' -f2
}

# The players' records in the save slot folder $1.
player_records() {
    ls "$1"/ServerPlayerData/*.json 2>/dev/null | wc -l
}

# The host's resident memory in kB, the least of ${1:-10} looks 0.3 s apart (a save being written
# holds its documents for a moment).
host_rss() {
    LEAST=""
    for LOOK in $(seq 1 "${1:-10}"); do
        RSS=$(sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$HOST_PID/status")
        [ -z "$LEAST" ] || [ "${RSS:-0}" -lt "$LEAST" ] && LEAST="$RSS"
        sleep 0.3
    done
    echo "$LEAST"
}

# Starts TarnwickNetPeers with the arguments given, in the background, its output in $OUT/peers-<n>.
start_peers() {
    [ -x "$PEERS" ] || fail "no TarnwickNetPeers given"
    PEER_COUNT=$((${PEER_COUNT:-0} + 1))
    "$PEERS" "$@" >"$OUT/peers-$PEER_COUNT" 2>&1 &
    PIDS="$PIDS $!"
}

# Joins $1 real clients at once (from 127.0.0.1), each for 3 s; fails unless each exits 0 with the
# host's seed $2. Their outputs go to $OUT/real-<phase $3>-<n>.
real_clients_join() {
    CLIENTS=""
    for INDEX in $(seq 1 "$1"); do
        "$PROGRAM" -quiet -join "127.0.0.1:$PORT" -time 3 -saved "$OUT/real-$3-$INDEX-saved" >"$OUT/real-$3-$INDEX" 2>&1 &
        CLIENTS="$CLIENTS $!"
    done
    INDEX=0
    for CLIENT in $CLIENTS; do
        INDEX=$((INDEX + 1))
        wait "$CLIENT"
        STATUS=$?
        [ "$STATUS" -eq 0 ] && grep -q "^World seed: $2$" "$OUT/real-$3-$INDEX" ||
            { cat "$OUT/real-$3-$INDEX"; fail "real client $INDEX of $1 ($3) did not get in (exit status $STATUS)"; }
    done
    echo "$1 of $1 real clients got in ($3)"
}

case "$CASE" in
flood-silent)
    start_host 61 -saved "$OUT/host-saved" -time 60
    # 64 links from one address: the address's limit holds, the rest are refused before they take room.
    start_peers silent "$PORT" 127.0.0.20 64 9
    sleep 2
    real_clients_join 4 61 one-address
    wait_for "^Refusal: Too many connections from this address.$" 150 "$OUT/peers-1" ||
        { cat "$OUT/peers-1"; fail "the flood's links over its address's limit were not told why"; }
    cat "$OUT/peers-1"
    # 8 links from each of 8 addresses: 64 links, more than the host has room for besides its players.
    for LAST in $(seq 21 28); do start_peers silent "$PORT" "127.0.0.$LAST" 8 9; done
    sleep 2
    real_clients_join 3 61 eight-addresses
    kill -0 "$HOST_PID" || fail "the host has stopped"
    echo "PASSED"
    ;;
flood-hello)
    start_host 62 -saved "$OUT/host-saved" -time 60
    for LAST in $(seq 21 28); do start_peers hello-only "$PORT" "127.0.0.$LAST" 8 12; done
    sleep 2
    real_clients_join 4 62 hello-only
    sleep 1
    real_clients_join 4 62 hello-only-again
    kill -0 "$HOST_PID" || fail "the host has stopped"
    echo "PASSED"
    ;;
join-leave)
    mkdir -p "$OUT/host-saved/Config"
    printf '[/Script/TarnwickGame.RZ_GameSaveLoadObject]\nMaxDepartedStrangers=8\n' >"$OUT/host-saved/Config/Game.ini"
    # Between two collections (61 s apart) a host holds the garbage its saves (one a second here) and
    # its players' arrivals leave, 100 MB and more before a collection: each measure is the least of
    # looks over 63 s, taken just after one.
    start_host 63 -world Open -autosave 1 -saved "$OUT/host-saved" -time 0
    [ -x "$PEERS" ] || fail "no TarnwickNetPeers given"
    # The baseline is where the host stands once as many players as the measured ones have come and
    # gone and it has settled. Between two collections a host holds the garbage of the players who
    # left since the last one; what it gains with its first players (that garbage at its most, and
    # the room and pools it takes) then stays (13-16 MB after 200 players, no more after 400 and 600;
    # 26 MB after 200 on a loaded machine, where a baseline after one player failed the check). A host
    # also grows on its own over its first minutes (about 0.6 MB a minute without players, 205 to
    # 250 MB from its second to its third minute on another machine), so the looks go on until one
    # is within 1% of the one before. What a host keeps of each departed player (an identity and the
    # pages it pins, the net driver's entries of its records, the save writer's paths of its files)
    # grows with each of the 200 after the baseline too, and must not.
    "$PEERS" cycle "$PORT" 127.0.0.30 200 170 >"$OUT/warm-up" 2>&1 || { cat "$OUT/warm-up"; fail "the first cycles did not run"; }
    WARM=$(sed -n 's/^Cycles joined: \([0-9]*\) of 200$/\1/p' "$OUT/warm-up")
    [ -n "$WARM" ] && [ "$WARM" -ge 196 ] || { cat "$OUT/warm-up"; fail "the first players did not join"; }
    BEFORE=$(host_rss 210)
    for LOOK in 1 2 3 4 5; do
        NEXT=$(host_rss 210)
        echo "host memory settling: $BEFORE kB, then $NEXT kB"
        [ -n "$BEFORE" ] && [ -n "$NEXT" ] || fail "the host's memory could not be read"
        SETTLED=$([ "$((NEXT * 100))" -le "$((BEFORE * 101))" ] && [ "$((BEFORE * 100))" -le "$((NEXT * 101))" ] && echo 1)
        BEFORE="$NEXT"
        [ -z "$SETTLED" ] || break
    done
    [ -n "$SETTLED" ] || fail "the host's memory did not settle before the players came"
    "$PEERS" cycle "$PORT" 127.0.0.30 200 170 >"$OUT/cycles" 2>&1 || { cat "$OUT/cycles"; fail "the cycles did not run"; }
    grep -v '^Log' "$OUT/cycles"
    # Each cycle waits 10 s for its join: on a loaded machine a few may give up (a machine's load,
    # not the host's memory, which is what this case measures); nearly all must get in.
    JOINED=$(sed -n 's/^Cycles joined: \([0-9]*\) of 200$/\1/p' "$OUT/cycles")
    [ -n "$JOINED" ] || fail "the cycles did not all run"
    [ "$JOINED" -ge 196 ] || fail "only $JOINED of 200 players joined"
    AFTER=$(host_rss 210)
    echo "host memory: $BEFORE kB after its first 200 players, $AFTER kB after 200 more"
    [ -n "$BEFORE" ] && [ -n "$AFTER" ] || fail "the host's memory could not be read"
    [ "$((AFTER * 10))" -le "$((BEFORE * 11))" ] || fail "the host's memory grew by more than 10%"
    stop_with TERM "$HOST_PID"
    HOST_PID=""
    SLOT=$(newest_slot "$OUT/host-saved/SaveGames/Open")
    [ -n "$SLOT" ] || { grep -v '^Log' "$OUT/host"; fail "the host saved no slot"; }
    # The host's own file and the newest eight strangers'.
    RECORDS=$(player_records "$SLOT")
    echo "player files in the last save: $RECORDS"
    [ "$RECORDS" -eq 9 ] || { ls "$SLOT/ServerPlayerData"; fail "the save keeps $RECORDS player files, not the host's and 8 strangers'"; }
    echo "PASSED"
    ;;
lost-host)
    start_host 99
    "$PROGRAM" -quiet -join "127.0.0.1:$PORT" -time 30 -saved "$OUT/client-saved" >"$OUT/client" 2>&1 &
    CLIENT_PID=$!
    wait_for "World seed: 99" 100 "$OUT/client" || { cat "$OUT/client"; fail "the client did not join"; }
    kill -9 "$HOST_PID"
    HOST_PID=""
    START=$(date +%s)
    wait "$CLIENT_PID"
    STATUS=$?
    TOOK=$(($(date +%s) - START))
    cat "$OUT/client"
    echo "the client stopped $TOOK s after its host"
    [ "$STATUS" -eq 1 ] || fail "exit status $STATUS"
    grep -q "^tarnwick: lost connection to the host 127.0.0.1:$PORT" "$OUT/client" || fail "no clear message"
    [ "$TOOK" -le 15 ] || fail "the client ran on for $TOOK s"
    echo "PASSED"
    ;;
no-answer)
    # A port that was free a moment ago: a host took it and has ended.
    "$PROGRAM" -quiet -host -port 0 -seed 1 -time 0.1 -saved "$OUT/host-saved" >"$OUT/host" 2>&1
    STATUS=$?
    [ "$STATUS" -eq 0 ] || { cat "$OUT/host"; fail "the host gave exit status $STATUS"; }
    PORT=$(host_port "$OUT/host")
    [ -n "$PORT" ] || { cat "$OUT/host"; fail "no port"; }
    START=$(date +%s)
    "$PROGRAM" -quiet -join "127.0.0.1:$PORT" -time 60 -saved "$OUT/client-saved" >"$OUT/client" 2>&1
    STATUS=$?
    TOOK=$(($(date +%s) - START))
    cat "$OUT/client"
    [ "$STATUS" -eq 1 ] || fail "exit status $STATUS"
    grep -q "^tarnwick: no answer from 127.0.0.1:$PORT$" "$OUT/client" || fail "no clear message"
    [ "$TOOK" -le 20 ] || fail "it waited $TOOK s"
    echo "PASSED"
    ;;
no-seed)
    # A host that listens, and a client that gives itself no time to hear from it.
    start_host 77
    expect_status 1 "$OUT/client" -quiet -join "127.0.0.1:$PORT" -time 0 -saved "$OUT/client-saved"
    cat "$OUT/client"
    grep -q "^tarnwick: the world seed did not arrive from 127.0.0.1:$PORT$" "$OUT/client" || fail "no clear message"
    ! grep -q "^World seed: " "$OUT/client" || fail "a seed was printed"
    echo "PASSED"
    ;;
join)
    # (Not quiet: a quiet run leaves the game flow's steps out.)
    HOST_QUIET="" start_host 4321
    expect_status 0 "$OUT/client" -join "127.0.0.1:$PORT" -time 3 -saved "$OUT/client-saved"
    cat "$OUT/client"
    grep -q "^Joining 127.0.0.1:$PORT" "$OUT/client" || fail "the client did not say where it joined"
    grep -q "^World seed: 4321$" "$OUT/client" || fail "the client did not get the host's seed"
    # Each side goes through its own game flow: the loading screen comes up, the player's gnome is
    # asked for, and the screen clears once the flow is done.
    for SIDE in client host; do
        STEPS=$(grep -E "^(Loading screen |Game flow: RZ_SpawnPlayerCharacter_Task )" "$OUT/$SIDE" | tr '\n' '|')
        [ "$STEPS" = "Loading screen shown|Game flow: RZ_SpawnPlayerCharacter_Task started|Game flow: RZ_SpawnPlayerCharacter_Task finished|Loading screen cleared|" ] ||
            { cat "$OUT/$SIDE"; fail "the $SIDE's game flow went '$STEPS'"; }
    done
    # Each player's gnome stands on the generated ground, and each side sees where the other's is.
    grep -q "^Players: 2, pawns on ground: 2$" "$OUT/client" || fail "the client did not see both gnomes on the ground"
    grep -q "^Players: 2, pawns on ground: 2$" "$OUT/host" || { cat "$OUT/host"; fail "the host did not see both gnomes on the ground"; }
    HOST_SEES=$(sed -n 's/^Other player at //p' "$OUT/host" | head -n 1)
    CLIENT_SEES=$(sed -n 's/^Other player at //p' "$OUT/client" | head -n 1)
    [ -n "$HOST_SEES" ] && [ -n "$CLIENT_SEES" ] || { cat "$OUT/host"; fail "a side did not see the other's gnome"; }
    echo "the host sees the client's gnome at $HOST_SEES, the client the host's at $CLIENT_SEES"
    [ -s "$OUT/client-saved/PlayerIdentity.key" ] || fail "the client kept no player identity in its saved-data folder"
    # Nobody pressed anything: no ability ran.
    ! grep -q "^Ability " "$OUT/client" "$OUT/host" || fail "an ability ran without its input"
    echo "PASSED"
    ;;
world-debug)
    command -v xvfb-run >/dev/null 2>&1 || fail "xvfb-run is not installed (scripts/setup.sh installs xvfb)"
    # The host lets its clients cheat, so each gets the debugger's transport on the host.
    mkdir -p "$OUT/host-saved/Config"
    printf '[/Script/TarnwickGame.TarnwickGameMode]\nbAllowCheatsForClients=True\n' >"$OUT/host-saved/Config/Game.ini"
    start_host 83
    # The debugger's window draws only on a screen: the client plays in a window under a virtual one.
    xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" "$PROGRAM" -window -join "127.0.0.1:$PORT" -time 12 \
        -exec tw.WorldDebug -saved "$OUT/client-saved" >"$OUT/client" 2>&1
    STATUS=$?
    [ "$STATUS" -eq 0 ] || { cat "$OUT/client"; fail "the client gave exit status $STATUS"; }
    COUNT=$(sed -n 's/.*Server report received: \([0-9]*\) observations in [0-9]* bytes$/\1/p' "$OUT/client" | head -n 1)
    [ -n "$COUNT" ] && [ "$COUNT" -gt 0 ] || { cat "$OUT/client"; fail "the client took no report of the host's world"; }
    echo "the client took the host's report of $COUNT observations"
    # Once the statistics asked for at the start have come, the next query asks for none: the report
    # on display is then the host's answer to an older query, which its availability says.
    SHOWN=$(grep -c "Server report shown: [1-9][0-9]* observations; availability: .*capture\.server" "$OUT/client")
    [ "$SHOWN" -gt 0 ] || { grep "Server report shown" "$OUT/client"; fail "the client never showed a host report marked as an older query's (capture.server)"; }
    echo "the client showed $SHOWN host report(s) marked as an older query's"
    stop_with TERM "$HOST_PID"
    HOST_PID=""
    echo "PASSED"
    ;;
ability)
    start_host 31
    "$PROGRAM" -quiet -join "127.0.0.1:$PORT" -time 4 -exec "EnhancedInput.InjectAction /Game/Characters/Input/IA_Wave.IA_Wave" \
        -saved "$OUT/client-saved" >"$OUT/client" 2>&1
    STATUS=$?
    cat "$OUT/client"
    [ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
    LINES=$(grep "^Ability " "$OUT/client" | sed 's/ for [^ (]*/ for P/' | tr '\n' '|')
    [ "$LINES" = "Ability GA_Wave activated for P (predicting)|Ability GA_Wave confirmed for P|" ] ||
        fail "the client's wave went '$LINES'"
    wait_for "^Ability GA_Wave activated for .* (authority)$" 50 "$OUT/host" || { grep -v '^Log' "$OUT/host"; fail "the host did not run the wave"; }
    echo "PASSED"
    ;;
rejoin)
    # A player who leaves is saved into the host's running save, which it gets back when it rejoins,
    # and the host's next save carries it. A player's file the host cannot load is kept aside, and
    # the player is told.
    # The host plays until the checks are done (three joins, each loading the content scripts first,
    # may take most of a minute under a sanitizer), then is interrupted, which saves as its end does.
    "$PROGRAM" -host -port 0 -seed 14 -time 110 -saved "$OUT/host-saved" >"$OUT/host" 2>&1 &
    HOST_PID=$!
    wait_for "Hosting on UDP port " 300 "$OUT/host" || { cat "$OUT/host"; fail "the host did not start"; }
    PORT=$(host_port "$OUT/host")
    wait_for "^Players: 1, pawns on ground: 1$" 100 "$OUT/host" || { cat "$OUT/host"; fail "the host's gnome did not land"; }
    # The running save is written on a worker once the world is played: on a loaded machine after the gnome lands.
    TRIES=0
    until STAGED=$(ls "$OUT"/host-saved/SaveGames/*/Staging/StagingSave.json 2>/dev/null); do
        TRIES=$((TRIES + 1))
        [ "$TRIES" -le 300 ] || { cat "$OUT/host"; fail "the host wrote no running save"; }
        sleep 0.1
    done
    PLAYERS="$(dirname "$STAGED")/ServerPlayerData"
    ls "$PLAYERS"/*.json 2>/dev/null | sort >"$OUT/before"
    STAGED_AT=$(find "$STAGED" -printf '%T@')
    # Waits until the host has printed the line of one player more often than the $1 times before.
    left() {
        TRIES=0
        while [ "$(grep -c '^Players: 1, pawns on ground: 1$' "$OUT/host")" -le "$1" ]; do
            TRIES=$((TRIES + 1))
            [ "$TRIES" -le 100 ] || return 1
            sleep 0.1
        done
    }
    ALONE=$(grep -c '^Players: 1, pawns on ground: 1$' "$OUT/host")
    expect_status 0 "$OUT/client1" -quiet -join "127.0.0.1:$PORT" -time 3 -saved "$OUT/client-saved"
    left "$ALONE" || { cat "$OUT/host"; fail "the host did not see the player leave"; }
    # The leaving player's file is written on a worker: it lands under its name once the write is done.
    TRIES=0
    while :; do
        ls "$PLAYERS"/*.json 2>/dev/null | sort >"$OUT/after"
        FILE=$(comm -13 "$OUT/before" "$OUT/after")
        [ -z "$FILE" ] && [ $TRIES -lt 50 ] || break
        sleep 0.1
        TRIES=$((TRIES + 1))
    done
    [ -n "$FILE" ] && [ -f "$FILE" ] || { ls -R "$OUT/host-saved/SaveGames"; fail "the leaving player was not saved into the running save"; }
    # The running save itself was written when the player left.
    TRIES=0
    while [ "$(find "$STAGED" -printf '%T@')" = "$STAGED_AT" ] && [ $TRIES -lt 50 ]; do sleep 0.1; TRIES=$((TRIES + 1)); done
    [ "$(find "$STAGED" -printf '%T@')" != "$STAGED_AT" ] || fail "the running save was not written when the player left"
    # Coming back, the player gets the file the host saved when it left.
    ALONE=$(grep -c '^Players: 1, pawns on ground: 1$' "$OUT/host")
    FILE_AT=$(find "$FILE" -printf '%T@')
    expect_status 0 "$OUT/client2" -quiet -join "127.0.0.1:$PORT" -time 3 -saved "$OUT/client-saved"
    grep -q "^LogRZ_SaveLoad: Successfully loaded save file $FILE with " "$OUT/host" || { grep -v '^Log' "$OUT/host"; fail "the rejoining player's file was not loaded"; }
    left "$ALONE" || fail "the host did not see the player leave again"
    # Damaged while the player is away: it is told when it comes back, and the file is kept aside.
    # (Once the host has written the file again for this leave: a write landing after the damage would mend it.)
    TRIES=0
    while [ "$(find "$FILE" -printf '%T@')" = "$FILE_AT" ] && [ $TRIES -lt 50 ]; do sleep 0.1; TRIES=$((TRIES + 1)); done
    sleep 0.5
    cp "$FILE" "$OUT/kept"
    head -c 200 "$OUT/kept" >"$FILE"
    # (Its backup would serve in its place: that goes too.)
    rm -f "$FILE.bak"
    DAMAGED=$(cat "$FILE")
    ALONE=$(grep -c '^Players: 1, pawns on ground: 1$' "$OUT/host")
    expect_status 0 "$OUT/client3" -join "127.0.0.1:$PORT" -time 3 -saved "$OUT/client-saved"
    grep -q "The host could not load your saved character (" "$OUT/client3" || { grep "SaveLoad" "$OUT/host" | tail -8; fail "the player was not told"; }
    left "$ALONE" || fail "the host did not see the player leave a third time"
    [ -f "$FILE.damaged" ] && [ "$(cat "$FILE.damaged")" = "$DAMAGED" ] || { ls "$PLAYERS"; fail "the file the host could not load was not kept aside"; }
    stop_with INT "$HOST_PID"
    HOST_PID=""
    # The host's save at its end carries the player who left (the next run continues with it).
    END=$(grep '^World saved: ' "$OUT/host" | tail -n 1 | cut -d' ' -f3)
    SLOT_PLAYER=$(ls "$OUT"/host-saved/SaveGames/*/"$END"/ServerPlayerData/"$(basename "$FILE")")
    [ -f "$SLOT_PLAYER" ] || fail "the host's last save does not carry the player who left"
    echo "PASSED"
    ;;
rejoin-place)
    # A player walks away from the start and leaves; coming back (the same saved data: the same
    # player), its gnome stands where it left.
    start_host 53
    wait_for "^Players: 1, pawns on ground: 1$" 100 "$OUT/host" || { cat "$OUT/host"; fail "the host's gnome did not land"; }
    MOVE=/Game/Characters/Input/IA_Move.IA_Move
    expect_status 0 "$OUT/walk" -quiet -join "127.0.0.1:$PORT" -time 4 -saved "$OUT/client-saved" -exec "EnhancedInput.HoldAction $MOVE 1.5 0 1"
    # The host alone again: one line of one player more than before the walk.
    TRIES=0
    while [ "$(grep -c '^Players: 1, ' "$OUT/host")" -lt 2 ]; do
        TRIES=$((TRIES + 1))
        [ "$TRIES" -le 100 ] || { cat "$OUT/host"; fail "the host did not see the player leave"; }
        sleep 0.1
    done
    # (A held zero input: the command that makes the run print where its gnome first stands.)
    expect_status 0 "$OUT/back" -quiet -join "127.0.0.1:$PORT" -time 2 -saved "$OUT/client-saved" -exec "EnhancedInput.HoldAction $MOVE 0.1 0 0"
    cat "$OUT/walk" "$OUT/back"
    STARTED=$(sed -n 's/^Own gnome at //p' "$OUT/walk" | head -n 1)
    LEFT=$(sed -n 's/^Own gnome at //p' "$OUT/walk" | tail -n 1)
    CAME_BACK=$(sed -n 's/^Own gnome at //p' "$OUT/back" | head -n 1)
    STAYED=$(sed -n 's/^Own gnome at //p' "$OUT/back" | tail -n 1)
    echo "the player started at $STARTED, left at $LEFT, came back at $CAME_BACK and ended at $STAYED"
    [ "$(grep -c '^Own gnome at ' "$OUT/walk")" -eq 2 ] && [ "$(grep -c '^Own gnome at ' "$OUT/back")" -eq 2 ] ||
        { cat "$OUT/host"; fail "a place is missing"; }
    distance() {
        echo "$1 $2" | sed 's/[XYZ]=//g' | awk '{ printf "%d\n", sqrt(($1-$4)^2 + ($2-$5)^2 + ($3-$6)^2) }'
    }
    [ "$(distance "$STARTED" "$LEFT")" -ge 300 ] || fail "the player did not walk away from the start"
    [ "$(distance "$LEFT" "$CAME_BACK")" -le 50 ] || fail "the player came back at $CAME_BACK, not where it left ($LEFT)"
    [ "$(distance "$LEFT" "$STAYED")" -le 50 ] || fail "the player ended at $STAYED, not where it left ($LEFT)"
    stop_with INT "$HOST_PID"
    HOST_PID=""
    echo "PASSED"
    ;;
refused)
    # A host (the game's session) that takes one player, itself: a client is refused.
    mkdir -p "$OUT/host-saved/Config"
    printf '[/Script/TarnwickGame.RZ_GameSession]\nMaxPlayers=1\n' >"$OUT/host-saved/Config/Game.ini"
    start_host 5
    expect_status 1 "$OUT/client" -quiet -join "127.0.0.1:$PORT" -time 20 -saved "$OUT/client-saved"
    cat "$OUT/client"
    grep -q "^tarnwick: the host 127.0.0.1:$PORT refused to let us join: Server full.$" "$OUT/client" || fail "no clear message"
    echo "PASSED"
    ;;
host-saves)
    # A host's game flow saves its world at once; the host saves it again when its time is up.
    "$PROGRAM" -host -port 0 -seed 12 -time 0.5 -saved "$OUT/host-saved" >"$OUT/host" 2>&1
    STATUS=$?
    [ "$STATUS" -eq 0 ] || { cat "$OUT/host"; fail "the host gave exit status $STATUS"; }
    cat "$OUT/host"
    SAVES=$(grep '^World saved: ' "$OUT/host" | cut -d' ' -f3 | tr '\n' ' ')
    [ "$SAVES" = "AutoSave_0 AutoSave_1 " ] || fail "the host saved '$SAVES'"
    [ "$(grep -c '^Game flow: RZ_LoadGame_Task started$' "$OUT/host")" -eq 1 ] || fail "the game flow did not run once"
    ls "$OUT"/host-saved/SaveGames/*/AutoSave_1/AutoSave_1.json >/dev/null || fail "the end's save is not on disk"
    echo "PASSED"
    ;;
cheats)
    # The same client cheat against a host that forbids it (the default) and one that allows it.
    for ALLOWED in False True; do
        rm -rf "$OUT/host-saved"
        mkdir -p "$OUT/host-saved/Config"
        printf '[/Script/TarnwickGame.TarnwickGameMode]\nbAllowCheatsForClients=%s\n' "$ALLOWED" >"$OUT/host-saved/Config/Game.ini"
        # The last round's host output must not be taken for this host's port.
        rm -f "$OUT/host"
        "$PROGRAM" -host -port 0 -seed 11 -time 30 -saved "$OUT/host-saved" >"$OUT/host" 2>&1 &
        HOST_PID=$!
        wait_for "Hosting on UDP port " 300 "$OUT/host" || { cat "$OUT/host"; fail "the host did not start"; }
        PORT=$(host_port "$OUT/host")
        "$PROGRAM" -quiet -join "127.0.0.1:$PORT" -time 3 -exec "Cheat God" -saved "$OUT/client-saved" >"$OUT/client" 2>&1
        STATUS=$?
        cat "$OUT/client"
        [ "$STATUS" -eq 0 ] || fail "exit status $STATUS (allowed: $ALLOWED)"
        if [ "$ALLOWED" = True ]; then
            wait_for "^God features on for a joined player$" 50 "$OUT/host" || { grep -v '^Log' "$OUT/host"; fail "the allowed cheat did not run"; }
            ! grep -q "Cheat refused for " "$OUT/host" || fail "an allowed cheat was refused"
        else
            wait_for "Cheat refused for .*: cheats are not allowed for this player (God)." 50 "$OUT/host" || { grep -v '^Log' "$OUT/host"; fail "the cheat was not refused"; }
            # The player is told, even in a quiet run.
            grep -q "The host refused the cheat: Cheats are not allowed for this player.$" "$OUT/client" || fail "the client was not told its cheat was refused"
            ! grep -q "^God features on" "$OUT/host" || fail "a refused cheat turned god features on"
        fi
        kill "$HOST_PID"
        wait "$HOST_PID" 2>/dev/null
        HOST_PID=""
    done
    echo "PASSED"
    ;;
full-session)
    mkdir -p "$OUT/host-saved/Config"
    printf '[/Script/TarnwickGame.RZ_GameSession]\nMaxPlayers=16\n' >"$OUT/host-saved/Config/Game.ini"
    # The clients play 8 s from their start (15 sanitizer builds starting at once on a loaded
    # machine may take many seconds to load their scripts and join), the host 20 s, so every client
    # leaves before the host.
    "$PROGRAM" -quiet -host -port 0 -seed 31 -time 20 -saved "$OUT/host-saved" >"$OUT/host" 2>&1 &
    HOST_PID=$!
    wait_for "Hosting on UDP port " 300 "$OUT/host" || { cat "$OUT/host"; fail "the host did not start"; }
    PORT=$(host_port "$OUT/host")
    # More clients than one address may bring (8): the rest come from a second loopback address.
    PIDS=""
    for INDEX in $(seq 1 15); do
        FROM=127.0.0.$((2 + INDEX / 8))
        "$PROGRAM" -quiet -join "127.0.0.1:$PORT" -bind "$FROM" -time 8 -saved "$OUT/client-$INDEX" >"$OUT/client-$INDEX.log" 2>&1 &
        PIDS="$PIDS $!"
    done
    INDEX=0
    for PID in $PIDS; do
        INDEX=$((INDEX + 1))
        wait "$PID"
        STATUS=$?
        [ "$STATUS" -eq 0 ] || { cat "$OUT/client-$INDEX.log"; fail "client $INDEX gave exit status $STATUS"; }
    done
    PIDS=""
    wait "$HOST_PID"
    STATUS=$?
    HOST_PID=""
    grep -v '^Other player at ' "$OUT/host"
    [ "$STATUS" -eq 0 ] || fail "the host gave exit status $STATUS"
    grep -q "^Players: 16, pawns on ground: 16$" "$OUT/host" || fail "the host never had all 16 gnomes on the ground"
    FRAMES=$(sed -n 's/^Host frames: \([0-9]*\) in .*/\1/p' "$OUT/host")
    [ -n "$FRAMES" ] || fail "the host did not count its frames"
    # Paced at 100 frames a second for 20 s (2,000); a host stalled by its clients' traffic plays a
    # few dozen (35 in 7 s at the rate it was seen stalled). 15 a second leaves room for the sanitizer
    # builds on a loaded machine (152 in 7 s were seen under asan at a load of 30 on 15 cores).
    [ "$FRAMES" -ge 300 ] || fail "the host played $FRAMES frames in 20 s"
    echo "PASSED"
    ;;
walk)
    # The host and the walker stay until a slow (sanitizer) watcher has come and gone after the walk:
    # the walker is interrupted once the host has seen the watcher leave.
    start_host 52 -time 150 -saved "$OUT/host-saved"
    "$PROGRAM" -quiet -join "127.0.0.1:$PORT" -time 140 -saved "$OUT/walker-saved" \
        -exec "EnhancedInput.HoldAction /Game/Characters/Input/IA_Move.IA_Move 1.5 0 1" >"$OUT/walker" 2>&1 &
    WALKER_PID=$!
    PIDS="$WALKER_PID"
    wait_for "^Players: 2, pawns on ground: 2$" 300 "$OUT/host" || { cat "$OUT/host"; fail "the walker did not land on the host"; }
    # Where the host stood the walker before it walked (the only other player then).
    START=$(sed -n 's/^Other player at //p' "$OUT/host" | head -n 1)
    # The walk starts once the walker has its gnome (its first place printed) and lasts 1.5 s; the
    # watcher comes after it.
    wait_for "^Own gnome at " 300 "$OUT/walker" || { cat "$OUT/walker"; fail "the walker never had its gnome"; }
    sleep 6
    "$PROGRAM" -quiet -join "127.0.0.1:$PORT" -time 5 -saved "$OUT/watcher-saved" >"$OUT/watcher" 2>&1
    STATUS=$?
    cat "$OUT/watcher"
    [ "$STATUS" -eq 0 ] || fail "the watcher's exit status $STATUS"
    # The host's players went from three back to two.
    TRIES=0
    until awk '/^Players: 3/ { three = 1 } three && /^Players: 2/ { found = 1 } END { exit !found }' "$OUT/host"; do
        TRIES=$((TRIES + 1))
        [ "$TRIES" -le 300 ] || { cat "$OUT/host"; fail "the host did not see the watcher leave"; }
        sleep 0.1
    done
    stop_with INT "$WALKER_PID"
    PIDS=""
    cat "$OUT/walker"
    END=$(sed -n 's/^Own gnome at //p' "$OUT/walker" | tail -n 1)
    # What the host printed when the watcher left: the walker, the only other player again.
    HOST_SEES=$(awk '/^Players: 3/ { three = 1 } three && /^Other player at / { line = $0 } three && /^Players: 2/ { print line; exit }' "$OUT/host" |
        sed 's/^Other player at //')
    WATCHER_SEES=$(sed -n 's/^Other player at //p' "$OUT/watcher" | tr '\n' '|')
    echo "the walker started at $START and ended at $END; the host sees it at $HOST_SEES; the watcher sees $WATCHER_SEES"
    [ -n "$START" ] && [ -n "$END" ] && [ -n "$HOST_SEES" ] || { cat "$OUT/host"; fail "a place is missing"; }
    # Distances in centimetres between two places printed as "X=.. Y=.. Z=..".
    distance() {
        echo "$1 $2" | sed 's/[XYZ]=//g' | awk '{ printf "%d\n", sqrt(($1-$4)^2 + ($2-$5)^2 + ($3-$6)^2) }'
    }
    WALKED=$(distance "$START" "$END")
    [ "$WALKED" -ge 500 ] || fail "the walker went $WALKED cm, not 5 m"
    [ "$(distance "$HOST_SEES" "$END")" -le 50 ] || fail "the host sees the walker elsewhere"
    grep -q "^Players: 3, pawns on ground: 3$" "$OUT/watcher" || fail "the watcher did not see all three gnomes on the ground"
    SEEN=""
    for AT in $(sed -n 's/^Other player at //p' "$OUT/watcher" | tr ' ' '_'); do
        [ "$(distance "$(echo "$AT" | tr '_' ' ')" "$END")" -le 50 ] && SEEN=yes
    done
    [ -n "$SEEN" ] || fail "the watcher does not see the walker where it stands"
    echo "PASSED"
    ;;
address-limit)
    mkdir -p "$OUT/host-saved/Config"
    printf '[/Script/TarnwickGame.RZ_GameSession]\nMaxPlayers=16\n' >"$OUT/host-saved/Config/Game.ini"
    start_host 41
    for INDEX in $(seq 1 8); do
        # They stay until the run ends (a slow ninth start must still find all eight there).
    "$PROGRAM" -quiet -join "127.0.0.1:$PORT" -bind 127.0.0.2 -time 30 -saved "$OUT/client-$INDEX" >"$OUT/client-$INDEX.log" 2>&1 &
        PIDS="$PIDS $!"
    done
    wait_for "^Players: 9, pawns on ground: 9$" 250 "$OUT/host" || { cat "$OUT/host"; fail "the eight clients did not join"; }
    "$PROGRAM" -quiet -join "127.0.0.1:$PORT" -bind 127.0.0.2 -time 20 -saved "$OUT/client-9" >"$OUT/client-9.log" 2>&1
    STATUS=$?
    cat "$OUT/client-9.log"
    [ "$STATUS" -eq 1 ] || fail "exit status $STATUS"
    grep -q "^tarnwick: the host 127.0.0.1:$PORT refused to let us join: Too many connections from this address.$" "$OUT/client-9.log" ||
        fail "no clear message"
    echo "PASSED"
    ;;
streaming)
    "$PROGRAM" -host -port 0 -seed 7 -time 20 -saved "$OUT/host-saved" >"$OUT/host" 2>&1 &
    HOST_PID=$!
    wait_for "World seed: 7" 100 "$OUT/host" || { cat "$OUT/host"; fail "nothing reached the file while the host ran"; }
    kill -0 "$HOST_PID" || fail "the host had already stopped"
    grep -q "^LogLoad: LoadMap: " "$OUT/host" || { cat "$OUT/host"; fail "the log did not reach the file while the host ran"; }
    echo "PASSED"
    ;;
host-continues)
    # The first session: a named world, saved every half second, with a player who joins and leaves.
    start_host 555 -world Shared -autosave 0.5 -saved "$OUT/host-saved"
    "$PROGRAM" -quiet -join "127.0.0.1:$PORT" -time 2 -saved "$OUT/client-saved" >"$OUT/client" 2>&1
    STATUS=$?
    [ "$STATUS" -eq 0 ] || { cat "$OUT/client"; fail "the client gave exit status $STATUS"; }
    stop_with TERM "$HOST_PID"
    HOST_PID=""
    cat "$OUT/host"
    grep -q "^World 'Shared' created with seed 555$" "$OUT/host" || fail "the host did not create the named world"
    SAVES=$(grep -c '^World saved: ' "$OUT/host")
    [ "$SAVES" -ge 4 ] || fail "the host saved $SAVES times in its session with -autosave 0.5"
    WORLD="$OUT/host-saved/SaveGames/Shared"
    FIRST=$(newest_slot "$WORLD")
    [ "$(player_records "$FIRST")" -eq 2 ] || { ls -R "$WORLD"; fail "the host's last save does not hold both players"; }
    # The second session continues the world: the joined player's record stays in its saves.
    "$PROGRAM" -quiet -host -port 0 -continue -time 0.5 -saved "$OUT/host-saved" >"$OUT/host" 2>&1
    STATUS=$?
    cat "$OUT/host"
    [ "$STATUS" -eq 0 ] || fail "the continuing host gave exit status $STATUS"
    grep -q "^World 'Shared' continued with seed 555$" "$OUT/host" || fail "the host did not continue the world"
    # A quiet host prints its results and errors only: no game flow steps, no loading screen.
    ! grep -q "^Game flow: \|^Loading screen " "$OUT/host" || fail "the quiet host printed the game flow's steps"
    grep -q "^Save loaded: $(basename "$FIRST")$" "$OUT/host" || fail "the host did not load its last save"
    SECOND=$(newest_slot "$WORLD")
    [ "$SECOND" != "$FIRST" ] || fail "the continuing host wrote no save"
    [ "$(player_records "$SECOND")" -eq 2 ] || { ls -R "$WORLD"; fail "the joined player's record was lost"; }
    echo "PASSED"
    ;;
joined-character)
    # A player's file damaged in the newest save of a continued world (one flipped bit): the player,
    # rejoining, is told and plays on with its character of the newest older save that reads; the
    # damaged copy is kept aside where it lay, and the host's last save holds the player whole.
    # The host alone first: its own file is the one its first save holds.
    start_host 777 -world Net -autosave 0.5 -saved "$OUT/host-saved"
    WORLD="$OUT/host-saved/SaveGames/Net"
    wait_for "^World saved: " 100 "$OUT/host" || { cat "$OUT/host"; fail "the host did not save"; }
    stop_with INT "$HOST_PID"
    HOST_FILE=$(basename "$(ls "$(newest_slot "$WORLD")"/ServerPlayerData/*.json)")
    # Hosts the world again, as start_host does (a continued world keeps its seed).
    continue_host() {
        rm -f "$OUT/host"
        "$PROGRAM" -host -port 0 -continue -time 30 -autosave 0.5 -saved "$OUT/host-saved" >"$OUT/host" 2>&1 &
        HOST_PID=$!
        wait_for "Hosting on UDP port " 300 "$OUT/host" || { cat "$OUT/host"; fail "the host did not start"; }
        PORT=$(host_port "$OUT/host")
    }
    # The player joins the continued world for a while (several saves), then the host ends.
    continue_host
    expect_status 0 "$OUT/client" -quiet -join "127.0.0.1:$PORT" -time 2.5 -saved "$OUT/client-saved"
    stop_with INT "$HOST_PID"
    HOST_PID=""
    NEWEST=$(newest_slot "$WORLD")
    OLDER=$(for FILE in "$WORLD"/AutoSave_*/AutoSave_*.json; do find "$FILE" -printf '%T@ %h\n'; done | sort -rn | sed -n 2p | cut -d' ' -f2)
    CLIENT_FILE=$(ls "$NEWEST"/ServerPlayerData/*.json | grep -v "/$HOST_FILE\$")
    [ -n "$CLIENT_FILE" ] && [ -f "$OLDER/ServerPlayerData/$(basename "$CLIENT_FILE")" ] || { ls -R "$WORLD"; fail "the two newest saves do not both hold the player"; }
    printf '\001' | dd of="$CLIENT_FILE" bs=1 seek=700 conv=notrunc 2>/dev/null
    cp "$CLIENT_FILE" "$OUT/damaged"
    # The world continues from its newest save; the player rejoins.
    continue_host
    grep -q "^Save loaded: $(basename "$NEWEST")$" "$OUT/host" || { cat "$OUT/host"; fail "the host did not continue from the newest save"; }
    expect_status 0 "$OUT/rejoined" -join "127.0.0.1:$PORT" -time 2 -saved "$OUT/client-saved"
    grep -q "The host could not load your saved character (Could not read save: $CLIENT_FILE: it is damaged: its checksum does not match its contents); you play on with your character of the save $(basename "$OLDER")\.$" "$OUT/rejoined" ||
        { grep "SaveLoad" "$OUT/rejoined" "$OUT/host"; ls -R "$WORLD"; fail "the player was not told which save its character came from"; }
    ! grep -q "you play a new one" "$OUT/rejoined" || fail "the player got a new character"
    stop_with INT "$HOST_PID"
    HOST_PID=""
    cmp -s "$CLIENT_FILE.damaged" "$OUT/damaged" || { ls "$NEWEST/ServerPlayerData"; fail "the damaged copy was not kept aside as it was"; }
    # The host's last save holds the player, whole.
    LAST=$(newest_slot "$WORLD")
    tail -c 40 "$LAST/ServerPlayerData/$(basename "$CLIENT_FILE")" | grep -q '"SaveChecksum":"[0-9A-F]\{8\}"}$' ||
        fail "the host's last save does not hold the player whole"
    echo "PASSED"
    ;;
host-forever)
    # -time 0 hosts until SIGTERM, as a server runs: past the 10 s a host plays without -time it still
    # hosts, and takes a player; SIGTERM ends it with its last save and exit 0.
    "$PROGRAM" -quiet -host -port 0 -seed 88 -time 0 -saved "$OUT/host-saved" >"$OUT/host" 2>&1 &
    HOST_PID=$!
    wait_for "Hosting on UDP port " 300 "$OUT/host" || { cat "$OUT/host"; fail "the host did not start"; }
    PORT=$(host_port "$OUT/host")
    sleep 11
    kill -0 "$HOST_PID" 2>/dev/null || { cat "$OUT/host"; fail "the host stopped by itself"; }
    expect_status 0 "$OUT/client" -quiet -join "127.0.0.1:$PORT" -time 1 -saved "$OUT/client-saved"
    BEFORE=$(grep -c '^World saved: ' "$OUT/host")
    stop_with TERM "$HOST_PID"
    HOST_PID=""
    [ "$(grep -c '^World saved: ' "$OUT/host")" -gt "$BEFORE" ] || { cat "$OUT/host"; fail "the host did not save at its end"; }
    echo "PASSED"
    ;;
signals)
    # SIGINT to a host with a player joined, then SIGTERM to a host alone.
    for SIGNAL in INT TERM; do
        start_host 31 -saved "$OUT/host-saved-$SIGNAL"
        "$PROGRAM" -quiet -join "127.0.0.1:$PORT" -time 30 -saved "$OUT/client-saved" >"$OUT/client" 2>&1 &
        CLIENT_PID=$!
        wait_for "^Players: 2, " 150 "$OUT/host" || { cat "$OUT/host" "$OUT/client"; fail "the client did not join"; }
        BEFORE=$(grep -c '^World saved: ' "$OUT/host")
        stop_with "$SIGNAL" "$HOST_PID"
        HOST_PID=""
        cat "$OUT/host"
        AFTER=$(grep -c '^World saved: ' "$OUT/host")
        [ "$AFTER" -gt "$BEFORE" ] || fail "the host did not save at its end (SIG$SIGNAL)"
        wait "$CLIENT_PID"
        STATUS=$?
        cat "$OUT/client"
        [ "$STATUS" -eq 0 ] || fail "the client of a host that ended gave exit status $STATUS"
        grep -q "^tarnwick: the host ended the session$" "$OUT/client" || fail "the client was not told the host ended the session"
    done
    # A client stops on either signal, and its host sees it go.
    for SIGNAL in INT TERM; do
        start_host 32 -saved "$OUT/host-saved-client-$SIGNAL"
        "$PROGRAM" -quiet -join "127.0.0.1:$PORT" -time 30 -saved "$OUT/client-saved" >"$OUT/client" 2>&1 &
        CLIENT_PID=$!
        wait_for "^Players: 2, " 150 "$OUT/host" || { cat "$OUT/host" "$OUT/client"; fail "the client did not join"; }
        wait_for "^World seed: 32$" 150 "$OUT/client" || { cat "$OUT/client"; fail "the client did not get the seed"; }
        stop_with "$SIGNAL" "$CLIENT_PID"
        cat "$OUT/client"
        wait_for "^Players: 1, " 100 "$OUT/host" || { cat "$OUT/host"; fail "the host did not see the client leave (SIG$SIGNAL)"; }
        stop_with INT "$HOST_PID"
        HOST_PID=""
    done
    echo "PASSED"
    ;;
same-identity)
    # Host and client in one saved-data folder share one player identity.
    start_host 41
    expect_status 1 "$OUT/client" -quiet -join "127.0.0.1:$PORT" -time 20 -saved "$OUT/host-saved"
    cat "$OUT/client"
    grep -q "^tarnwick: the host 127.0.0.1:$PORT refused to let us join: This player is already in the game.$" "$OUT/client" ||
        fail "the second copy of the host's player was not refused"
    echo "PASSED"
    ;;
creatures)
    start_host 4321
    expect_status 0 "$OUT/client" -quiet -join "127.0.0.1:$PORT" -time 10 -saved "$OUT/client-saved"
    stop_with INT "$HOST_PID"
    HOST_PID=""
    cat "$OUT/client"
    grep '^Population: \|^Creature' "$OUT/host"
    SEEN=$(sed -n 's/^Creatures seen: //p' "$OUT/client")
    [ "${SEEN:-0}" -gt 0 ] || fail "the client saw no creatures"
    [ "$(grep -c '^Creature ' "$OUT/client")" -eq "$SEEN" ] || fail "the client's count of creatures is not its list"
    # Each side's creatures as "class x y z", and where the client's gnome stands.
    sed -n 's/^Creature \([^ ]*\) at X=\([-0-9]*\) Y=\([-0-9]*\) Z=\([-0-9]*\)$/\1 \2 \3 \4/p' "$OUT/host" >"$OUT/host-creatures"
    sed -n 's/^Creature \([^ ]*\) at X=\([-0-9]*\) Y=\([-0-9]*\) Z=\([-0-9]*\)$/\1 \2 \3 \4/p' "$OUT/client" >"$OUT/client-creatures"
    GNOME=$(sed -n 's/^Own gnome at X=\([-0-9]*\) Y=\([-0-9]*\) Z=\([-0-9]*\)$/\1 \2 \3/p' "$OUT/client" | tail -n 1)
    [ -n "$GNOME" ] || fail "the client did not say where its gnome stands"
    # The host ended a moment after the client: its grazing hares (2 m/s at most) may have hopped on.
    awk -v gnome="$GNOME" '
        function near(a, b, reach,   pa, pb) {
            split(a, pa, " "); split(b, pb, " ")
            return (pa[2] - pb[2]) ^ 2 + (pa[3] - pb[3]) ^ 2 + (pa[4] - pb[4]) ^ 2 <= reach ^ 2
        }
        FNR == NR { host[++hosts] = $0; next }
        { client[++clients] = $0 }
        END {
            for (c = 1; c <= clients; ++c) {
                split(client[c], cc, " "); found = 0
                for (h = 1; h <= hosts; ++h) { split(host[h], hh, " "); if (hh[1] == cc[1] && near(host[h], client[c], 500)) found = 1 }
                if (!found) { print "the client sees a creature the host has not: " client[c]; bad = 1 }
            }
            for (h = 1; h <= hosts; ++h) {
                if (!near(host[h], "G " gnome, 14000)) continue
                split(host[h], hh, " "); found = 0
                for (c = 1; c <= clients; ++c) { split(client[c], cc, " "); if (hh[1] == cc[1] && near(host[h], client[c], 500)) found = 1 }
                if (!found) { print "a creature of the host near the client did not reach it: " host[h]; bad = 1 }
            }
            exit bad
        }' "$OUT/host-creatures" "$OUT/client-creatures" || fail "the client and the host do not see the same creatures"
    echo "PASSED"
    ;;
walking-creature)
    # The host places its walking creature once the client's gnome is there, and the client sees it walk:
    # first where the host placed it, at the end 10 m and more from there, where the host has it. The
    # host's grid tiles for the walk take a while on a slow build (the sanitizers), so the client plays
    # until it has seen the creature, then watches it walk for 10 s.
    start_host 4321 -saved "$OUT/host-saved" -time 120
    "$PROGRAM" -quiet -join "127.0.0.1:$PORT" -time 120 -saved "$OUT/client-saved" >"$OUT/client" 2>&1 &
    CLIENT_PID=$!
    PIDS="$CLIENT_PID"
    wait_for "^Walking creature first seen at " 900 "$OUT/client" ||
        { cat "$OUT/host" "$OUT/client"; fail "the client did not see the walking creature"; }
    sleep 10
    stop_with INT "$CLIENT_PID"
    PIDS=""
    stop_with INT "$HOST_PID"
    HOST_PID=""
    cat "$OUT/client"
    grep '^Walking creature \|^Creatures: \|^Creature RZ_BtCreature ' "$OUT/host"
    grep -qE '^Creatures: 1 spawned, 1 brain running, moved ([1-9][0-9]+)\.[0-9] m$' "$OUT/host" ||
        fail "the host's creature did not walk 10 m or more with its brain running"
    PLACED=$(sed -n 's/^Walking creature placed at X=\([-0-9]*\) Y=\([-0-9]*\) Z=\([-0-9]*\)$/\1 \2 \3/p' "$OUT/host")
    HOST_LAST=$(sed -n 's/^Creature RZ_BtCreature at X=\([-0-9]*\) Y=\([-0-9]*\) Z=\([-0-9]*\)$/\1 \2 \3/p' "$OUT/host")
    FIRST=$(sed -n 's/^Walking creature first seen at X=\([-0-9]*\) Y=\([-0-9]*\) Z=\([-0-9]*\)$/\1 \2 \3/p' "$OUT/client")
    LAST=$(sed -n 's/^Creature RZ_BtCreature at X=\([-0-9]*\) Y=\([-0-9]*\) Z=\([-0-9]*\)$/\1 \2 \3/p' "$OUT/client")
    [ -n "$PLACED" ] && [ -n "$HOST_LAST" ] || fail "the host did not say where it placed its walking creature and where it ended"
    [ -n "$FIRST" ] && [ -n "$LAST" ] || fail "the client did not see the walking creature"
    echo "$PLACED $FIRST $LAST $HOST_LAST" | awk '
        function dist(ax, ay, bx, by) { return sqrt((ax - bx) ^ 2 + (ay - by) ^ 2) }
        {
            if (dist($1, $2, $4, $5) > 300) { print "the client first saw the creature away from where it was placed"; exit 1 }
            if (dist($4, $5, $7, $8) < 1000) { print "the client did not see the creature walk 10 m"; exit 1 }
            if (dist($7, $8, $10, $11) > 100) { print "the client sees the creature elsewhere than the host"; exit 1 }
        }' || fail "the client did not see the creature walk where the host walked it"
    echo "PASSED"
    ;;
spread)
    # The world's one player start is at X=1000 Y=2000; the host's gnome stands there first.
    start_host 555
    "$PROGRAM" -quiet -join "127.0.0.1:$PORT" -time 3 -saved "$OUT/client-saved" >"$OUT/client" 2>&1
    STATUS=$?
    cat "$OUT/client"
    [ "$STATUS" -eq 0 ] || fail "the client gave exit status $STATUS"
    stop_with INT "$HOST_PID"
    HOST_PID=""
    cat "$OUT/host"
    grep -q "^Players: 2, pawns on ground: 2$" "$OUT/host" || fail "the host did not see both gnomes on the ground"
    SEEN=$(sed -n 's/^Other player at X=\(-*[0-9]*\) Y=\(-*[0-9]*\) .*/\1 \2/p' "$OUT/host" | tail -n 1)
    [ -n "$SEEN" ] || fail "the host did not see the client's gnome"
    echo "$SEEN" | awk '{ dx = $1 - 1000; dy = $2 - 2000; exit !(dx * dx + dy * dy >= 50 * 50) }' ||
        fail "the client's gnome stands at $SEEN, on the host's"
    echo "PASSED"
    ;;
dialogue)
    START="tw.Dialogue.Start /Game/Dialogue/DLG_Welcome.DLG_Welcome"
    mkdir -p "$OUT/host-saved/Config"
    printf '[/Script/TarnwickGame.TarnwickGameMode]\nbAllowCheatsForClients=True\n' >"$OUT/host-saved/Config/Game.ini"
    start_host 61 -saved "$OUT/host-saved" -exec "$START"
    wait_for "^Dialogue choice 0 taken$" 150 "$OUT/host" || { cat "$OUT/host"; fail "the host's dialogue did not come to its choice"; }
    expect_status 0 "$OUT/client" -quiet -join "127.0.0.1:$PORT" -time 6 -saved "$OUT/client-saved" -exec "$START"
    cat "$OUT/client"
    EXPECTED="Dialogue line: Welcome to the meadow, little one.|Dialogue line: The Revel camps by the old oak tonight.|Dialogue line: Mind the cold once the sun is down.|Dialogue choice 0: I will. Goodbye!|Dialogue choice 0 taken|"
    for SIDE in host client; do
        SEEN=$(grep "^Dialogue " "$OUT/$SIDE" | tr '\n' '|')
        [ "$SEEN" = "$EXPECTED" ] || { cat "$OUT/host"; fail "the $SIDE's dialogue went '$SEEN'"; }
    done
    # Taking the choice ended the dialogue: the player's gnome is its own again.
    [ "$(grep '^Players: ' "$OUT/client" | tail -n 1)" = "Players: 2, pawns on ground: 2" ] || fail "the client's gnome was not given back"
    stop_with INT "$HOST_PID"
    HOST_PID=""
    echo "PASSED"
    ;;
identity)
    # Clients started side by side in one fresh saved-data folder all take the one key that ends up
    # on disk: one of them joins, the host refuses the others as the same player.
    for ROUND in 1 2; do
        start_host "$((70 + ROUND))" -saved "$OUT/host-saved-$ROUND"
        SAVED="$OUT/shared-$ROUND"
        PIDS=""
        # The one that joins stays long enough for the others to arrive while it plays, however far apart
        # their starts are on a loaded machine (each loads the content scripts first).
        for RUN in 1 2 3 4; do
            "$PROGRAM" -quiet -join "127.0.0.1:$PORT" -time 8 -saved "$SAVED" >"$OUT/race-$RUN" 2>&1 &
            PIDS="$PIDS $!"
        done
        RUN=0
        JOINED=0
        for PID in $PIDS; do
            RUN=$((RUN + 1))
            wait "$PID"
            STATUS=$?
            if [ "$STATUS" -eq 0 ]; then
                JOINED=$((JOINED + 1))
            else
                [ "$STATUS" -eq 1 ] || { cat "$OUT/race-$RUN"; fail "run $RUN of round $ROUND gave exit status $STATUS"; }
                grep -q "refused to let us join: This player is already in the game.$" "$OUT/race-$RUN" ||
                    { cat "$OUT/race-$RUN"; fail "run $RUN of round $ROUND failed for another reason than being the same player"; }
            fi
        done
        [ "$JOINED" -eq 1 ] || fail "$JOINED runs of round $ROUND joined: they were not one player"
        [ -s "$SAVED/PlayerIdentity.key" ] || fail "no key left on disk"
        ! ls "$SAVED"/PlayerIdentity.key.* >/dev/null 2>&1 || fail "a temporary key file was left behind"
        stop_with INT "$HOST_PID"
        HOST_PID=""
    done
    # A key that cannot be read: the run fails instead of playing without an identity.
    mkdir -p "$OUT/broken/PlayerIdentity.key"
    "$PROGRAM" -quiet -host -port 0 -seed 8 -time 0.1 -saved "$OUT/broken" >"$OUT/broken-run" 2>&1
    STATUS=$?
    cat "$OUT/broken-run"
    [ "$STATUS" -eq 1 ] || fail "a run without an identity gave exit status $STATUS"
    grep -q "^tarnwick: no player identity: " "$OUT/broken-run" || fail "no clear message"
    echo "PASSED"
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
