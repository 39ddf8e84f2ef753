#!/bin/sh
# Runs a program and checks how it ended: the exact exit status it must give (a crash never passes)
# and lines its output must hold.
# Usage: expect_exit.sh <status> [-fresh <dir>] [-match <regex>]... -- <program> [<argument>...]
#   -fresh <dir>   a folder the run uses (its saved data): removed before and after it
#   -match <regex> some line of the output (standard output and error together) matches the
#                  extended regular expression
set -u
[ $# -ge 1 ] || { echo "FAILED: no exit status given"; exit 1; }
WANT="$1"
shift
FRESH=""
PATTERNS=$(mktemp)
OUT=$(mktemp)
cleanup() {
    rm -f "$PATTERNS" "$OUT"
    if [ -n "$FRESH" ]; then rm -rf "$FRESH"; fi
}
trap cleanup EXIT

while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    case "$1" in
    -fresh)
        FRESH="$2"
        shift 2
        ;;
    -match)
        printf '%s\n' "$2" >>"$PATTERNS"
        shift 2
        ;;
    *)
        echo "FAILED: unknown option '$1'"
        exit 1
        ;;
    esac
done
[ $# -ge 2 ] || { echo "FAILED: no program to run"; exit 1; }
shift

if [ -n "$FRESH" ]; then rm -rf "$FRESH"; fi
"$@" >"$OUT" 2>&1
STATUS=$?
cat "$OUT"
[ "$STATUS" -eq "$WANT" ] || { echo "FAILED: exit status $STATUS, not $WANT"; exit 1; }
while IFS= read -r PATTERN; do
    grep -qE -- "$PATTERN" "$OUT" || { echo "FAILED: no line of the output matches '$PATTERN'"; exit 1; }
done <"$PATTERNS"
echo "PASSED"
