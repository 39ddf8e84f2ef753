#!/bin/sh
# Checks of how the program finds its project when it runs from a folder outside the source tree:
# each case copies the built program into a scratch folder of its own (removed afterwards), with no
# Content/ folder in it or above it, and runs it from there.
# Usage: project.sh <tarnwick> <source folder> <case>
#   given       with -project <source folder>, a small world is made from the project's content and
#               saved under -saved; --help names the folder
#   recorded    without -project, the program finds the source folder it was built from: the same
#               small world is made, and --help names that folder
#   no-content  -project of a folder without Content/ (one whose parent has a Content/) fails with
#               exit 1, naming the folder, and makes nothing; --help says there is no project folder
#   bad-values  a missing or an empty -project is a bad option: exit 2 and the message
set -u
BUILT="$1"
SOURCE="$2"
CASE="$3"
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT

. "$(dirname "$0")/common.sh"

case "$SCRATCH/" in
"$SOURCE"/*) fail "the scratch folder $SCRATCH is inside the source tree" ;;
esac
mkdir "$SCRATCH/bin"
cp "$BUILT" "$SCRATCH/bin/tarnwick" || fail "could not copy the program"
PROGRAM="$SCRATCH/bin/tarnwick"
# Nothing at or above the copy's folder may hold a project, or the search from there would find it.
DIR="$SCRATCH/bin"
while :; do
    [ ! -d "$DIR/Content" ] || fail "$DIR holds a Content/ folder: the copy would find that project"
    [ "$DIR" != "/" ] || break
    DIR=$(dirname "$DIR")
done
cd "$SCRATCH" || fail "no scratch folder"

# A small world from the project's content, saved in the scratch folder (options after the first: how
# the project is given).
make_small_world() {
    expect_status 0 "$SCRATCH/out" -quiet -seed 1234 -world Small -saved "$SCRATCH/saved" "$@"
    grep -q "^World 'Small' created with seed 1234 in [0-9]* frames" "$SCRATCH/out" || { cat "$SCRATCH/out"; fail "no world line"; }
    grep -q "^Terrain fingerprint: " "$SCRATCH/out" && fail "a quiet run printed its detail lines"
    [ -f "$SCRATCH/saved/SaveGames/Small/World_Metadata.json" ] || { cat "$SCRATCH/out"; fail "the world was not saved under -saved"; }
    grep -q "^Saves: AutoSave_0" "$SCRATCH/out" || { cat "$SCRATCH/out"; fail "the world was not saved"; }
}

# --help with the options given names the project folder in use.
expect_project_in_help() {
    expect_status 0 "$SCRATCH/help" "$@" --help
    grep -q -- "^  -project <dir> " "$SCRATCH/help" || fail "--help does not document -project"
    grep -qxF "This program's project folder: $SOURCE/ (saved data: $SOURCE/Saved/)" "$SCRATCH/help" ||
        { tail -n 3 "$SCRATCH/help"; fail "--help does not name the project folder $SOURCE/"; }
}

case "$CASE" in
given)
    make_small_world -project "$SOURCE"
    expect_project_in_help -project "$SOURCE"
    echo "PASSED"
    ;;
recorded)
    make_small_world
    expect_project_in_help
    echo "PASSED"
    ;;
no-content)
    # The folder's parent holds a project: -project names the folder itself, nothing above it.
    mkdir -p "$SCRATCH/outer/Content" "$SCRATCH/outer/inner"
    expect_status 1 "$SCRATCH/out" -quiet -seed 1234 -world Small -project "$SCRATCH/outer/inner" -saved "$SCRATCH/saved"
    cat "$SCRATCH/out"
    grep -qxF "tarnwick: no project folder: no Content/ in $SCRATCH/outer/inner, the folder -project names" "$SCRATCH/out" ||
        fail "no clear message"
    [ ! -e "$SCRATCH/saved" ] || fail "the run made its saved-data folder"
    expect_status 0 "$SCRATCH/help" -project "$SCRATCH/outer/inner/" --help
    grep -qxF "This program has no project folder: no Content/ in $SCRATCH/outer/inner, the folder -project names" "$SCRATCH/help" ||
        { tail -n 3 "$SCRATCH/help"; fail "--help does not say there is no project folder"; }
    echo "PASSED"
    ;;
bad-values)
    expect_status 2 "$SCRATCH/out" -quiet -project
    grep -qxF "tarnwick: -project needs a value" "$SCRATCH/out" || { cat "$SCRATCH/out"; fail "no message for a missing value"; }
    expect_status 2 "$SCRATCH/out" -project "" -quiet
    grep -qxF "tarnwick: bad value '' for -project" "$SCRATCH/out" || { cat "$SCRATCH/out"; fail "no message for an empty value"; }
    echo "PASSED"
    ;;
*)
    fail "unknown case '$CASE'"
    ;;
esac
