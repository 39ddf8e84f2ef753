#!/bin/sh
# Checks of the structure the content's construction script builds when a world has been created (a
# foundation on the ground, a wall and a roof on it, a lantern post apart on nothing), each case in a
# scratch folder of its own that is removed afterwards.
# Usage: construction.sh <tarnwick> <case>
#   continue  a new world holds the four pieces, three of them supported; its save holds them as the
#             player's pieces; -continue brings them back from the save (not built again) and the
#             support graph settles them as before
#             (each run also prints the workbench's recipes; the world's save holds the workbench,
#             and -continue brings back that one with the list the save gives it, renamed here)
#   joined    a joined client receives the host's pieces and their support, and the workbench's recipes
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

BUILT="^Structures: 4 pieces, 3 supported$"
KNOWN="^Recipes: CraftingRecipe:Foundation, CraftingRecipe:LanternPost, CraftingRecipe:Roof, CraftingRecipe:Wall$"
# The workbench's record in a save, and the content script's line for a workbench a load brought back.
BENCH='"Path":"/Script/Angelscript/Construction/GnomeConstruction.GnomeWorkbench"'
RESTORED="Construction: the workbench came back with 4 recipes (workbenches: 1)$"

# Fails unless the output $1 holds exactly one structures line, the one of the built structure.
expect_structures() {
    [ "$(grep -c '^Structures: ' "$1")" -eq 1 ] || { cat "$1"; fail "not one structures line in $(basename "$1")"; }
    grep -q "$BUILT" "$1" || { grep '^Structures: ' "$1"; fail "the structures line of $(basename "$1") is not the built structure's"; }
}

# Fails unless the output $1 holds exactly one recipes line, the one of the workbench's recipes.
expect_recipes() {
    [ "$(grep -c '^Recipes: ' "$1")" -eq 1 ] || { cat "$1"; fail "not one recipes line in $(basename "$1")"; }
    grep -q "$KNOWN" "$1" || { grep '^Recipes: ' "$1"; fail "the recipes line of $(basename "$1") is not the workbench's"; }
}

case "$CASE" in
continue)
    expect_status 0 "$OUT/first" -seed 4242 -world Building -saved "$OUT/a"
    expect_structures "$OUT/first"
    expect_recipes "$OUT/first"
    SAVE=$(ls -t "$OUT/a/SaveGames/Building"/AutoSave_*/AutoSave_*.json | head -n 1)
    for PIECE in Foundation Wall Roof LanternPost; do
        grep -q "\"$PIECE\"" "$SAVE" || fail "the newest save holds no $PIECE"
    done
    ! grep -q "$RESTORED" "$OUT/first" || fail "a new world's workbench came from a save"
    [ "$(grep -o "$BENCH" "$SAVE" | wc -l)" -eq 1 ] || fail "the newest save holds not one workbench"
    # The save's workbench knows a lamp for the lantern post (a file without a checksum is read
    # unchecked): the continued workbench must have its list from the save.
    sed -i -e 's/{"Data":\["CraftingRecipe"\]},"LanternPost"/{"Data":["CraftingRecipe"]},"Lamp"/' \
        -e 's/,"SaveChecksum":"[0-9A-F]*"}$/}/' "$SAVE"
    grep -q '"CraftingRecipe"\]},"Lamp"' "$SAVE" || fail "the test could not rename the saved recipe"
    expect_status 0 "$OUT/second" -continue -saved "$OUT/a"
    grep -q "^Save loaded: $(basename "$SAVE" .json)\$" "$OUT/second" || fail "the edited save was not loaded"
    expect_structures "$OUT/second"
    [ "$(grep -c "$RESTORED" "$OUT/second")" -eq 1 ] || { grep 'workbench' "$OUT/second"; fail "not one workbench came back"; }
    [ "$(grep -c '^Recipes: ' "$OUT/second")" -eq 1 ] || fail "not one recipes line in the continued run"
    grep -q "^Recipes: CraftingRecipe:Foundation, CraftingRecipe:Lamp, CraftingRecipe:Roof, CraftingRecipe:Wall$" "$OUT/second" ||
        { grep '^Recipes: ' "$OUT/second"; fail "the continued workbench does not have the saved list"; }
    # The continued world's saves hold that one workbench again, not a second one.
    AGAIN=$(ls -t "$OUT/a/SaveGames/Building"/AutoSave_*/AutoSave_*.json | head -n 1)
    [ "$AGAIN" != "$SAVE" ] || fail "the continued world was not saved"
    [ "$(grep -o "$BENCH" "$AGAIN" | wc -l)" -eq 1 ] || fail "the continued world's save holds not one workbench"
    grep -q '"CraftingRecipe"\]},"Lamp"' "$AGAIN" || fail "the continued world's save lost the saved list"
    ! grep -q 'Error' "$OUT/first" "$OUT/second" || fail "the runs logged errors"
    ;;
joined)
    "$PROGRAM" -quiet -host -port 0 -seed 12 -time 30 -saved "$OUT/host-saved" >"$OUT/host" 2>&1 &
    HOST_PID=$!
    TRIES=0
    until grep -q '^Hosting on UDP port ' "$OUT/host" 2>/dev/null; do
        TRIES=$((TRIES + 1))
        [ "$TRIES" -le 100 ] || { cat "$OUT/host"; fail "the host did not start"; }
        sleep 0.1
    done
    PORT=$(sed -n 's/^Hosting on UDP port \([0-9]*\)$/\1/p' "$OUT/host")
    expect_status 0 "$OUT/client" -quiet -join "127.0.0.1:$PORT" -time 3 -saved "$OUT/client-saved"
    expect_structures "$OUT/client"
    expect_recipes "$OUT/client"
    ! grep -q 'Error' "$OUT/client" || fail "the client logged errors"
    kill "$HOST_PID"
    wait "$HOST_PID"
    STATUS=$?
    HOST_PID=""
    [ "$STATUS" -eq 0 ] || { cat "$OUT/host"; fail "the host gave exit status $STATUS"; }
    expect_structures "$OUT/host"
    expect_recipes "$OUT/host"
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
echo "passed"
