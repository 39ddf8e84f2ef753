# Shared by the program's test scripts (sourced after they set PROGRAM).

fail() {
    echo "FAILED: $*"
    exit 1
}

# Runs the program with the options after the first two, its output (standard output and error)
# in the file $2; fails unless it exits with the status $1.
expect_status() {
    WANT="$1"
    OUTPUT="$2"
    shift 2
    "$PROGRAM" "$@" >"$OUTPUT" 2>&1
    STATUS=$?
    [ "$STATUS" -eq "$WANT" ] || { cat "$OUTPUT"; fail "'$*' gave exit status $STATUS, not $WANT"; }
}
