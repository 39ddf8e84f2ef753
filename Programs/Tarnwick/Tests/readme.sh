#!/bin/sh
# The examples of README.md, run one after another as written: the program's path is the built
# program and /tmp/tw a scratch folder of the test's own (removed afterwards). Each must exit 0, and
# the profiler's example writes its files where its comment says.
# Usage: readme.sh <tarnwick> <README.md>
set -u
PROGRAM="$1"
README="$2"
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-readme-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT

. "$(dirname "$0")/common.sh"

# The block after "Examples, one after another as written": lines ending in a backslash go on, a
# comment after two spaces is dropped, and so are lines holding only a comment.
awk '
    /^Examples, one after another as written/ { want = 1; next }
    want && /^```sh$/ { inside = 1; next }
    inside && /^```$/ { exit }
    inside {
        line = $0
        sub(/^[ \t]+#.*$/, "", line)
        sub(/  +#.*$/, "", line)
        if (line ~ /\\$/) { sub(/\\$/, "", line); pending = pending line; next }
        line = pending line
        pending = ""
        if (line !~ /^[ \t]*$/) print line
    }
' "$README" >"$SCRATCH/examples"
COUNT=$(wc -l <"$SCRATCH/examples")
[ "$COUNT" -ge 5 ] || { cat "$SCRATCH/examples"; fail "README.md shows $COUNT examples, not the five or more it had"; }

N=0
while IFS= read -r EXAMPLE; do
    N=$((N + 1))
    case "$EXAMPLE" in
    build/default/Programs/Tarnwick/tarnwick*) ;;
    *) fail "example $N does not run the program: $EXAMPLE" ;;
    esac
    REST=${EXAMPLE#build/default/Programs/Tarnwick/tarnwick}
    # The scratch folder for /tmp/tw, in every option that names it.
    REST=$(printf '%s\n' "$REST" | sed "s|/tmp/tw|$SCRATCH/tw|g")
    eval "set -- $REST"
    "$PROGRAM" "$@" >"$SCRATCH/out$N" 2>&1 </dev/null
    STATUS=$?
    [ "$STATUS" -eq 0 ] || { tail -n 20 "$SCRATCH/out$N"; fail "example $N gave exit status $STATUS: $EXAMPLE"; }
done <"$SCRATCH/examples"
[ "$N" -eq "$COUNT" ] || fail "ran $N of the $COUNT examples"
ls "$SCRATCH/tw/Profiling/PCG/"* >/dev/null 2>&1 || fail "the profiler's example wrote nothing under Profiling/PCG"
echo "PASSED"
