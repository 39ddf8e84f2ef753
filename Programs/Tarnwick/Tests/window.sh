#!/bin/sh
# Checks of the program's window (-window, -screenshot), each run under a virtual X server of its
# own (xvfb-run, software OpenGL through Mesa) with saved data and user settings in a folder of its
# own that is removed afterwards. Usage: window.sh <tarnwick> <screenshot-check> <case>
#   shows       the command palette opened through -exec and ImGui's demo window (its variable set to
#               1) are in the screenshot: its size, the palette's title bar and text, the demo window
#   no-demo     with the variable at 0 the demo window's region is plain background; the palette is there
#   frame       -screenshot-frame N captures the N-th frame; a frame the run never reaches fails the run
#   no-display  without a display -window fails with a clear error, no crash
#   options     -screenshot without -window, -screenshot-frame without -screenshot, bad frames are refused
# Every run's exit status is checked: 0 on success, 1 for no display or no screenshot, 2 for a bad option.
set -u
PROGRAM="$1"
CHECK="$2"
CASE="$3"
SAVED=$(mktemp -d)
trap 'rm -rf "$SAVED"' EXIT
. "$(dirname "$0")/common.sh"

# Under the address sanitizer the runs with a window do not check leaks: X11, D-Bus, SDL2 and Mesa's
# llvmpipe keep memory to the end of the process (the framework's own code is leak-checked by its tests).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export XDG_CONFIG_HOME="$SAVED/config"

command -v xvfb-run >/dev/null 2>&1 || fail "xvfb-run is not installed (scripts/setup.sh installs xvfb)"

# Runs the program under its own virtual screen; its output in $2, its status must be $1.
in_xvfb() {
    WANT="$1"
    OUTPUT="$2"
    shift 2
    xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" "$PROGRAM" "$@" >"$OUTPUT" 2>&1
    STATUS=$?
    [ "$STATUS" -eq "$WANT" ] || { cat "$OUTPUT"; fail "'$*' under Xvfb gave exit status $STATUS, not $WANT"; }
}

# A default run of a small world that opens the palette; the options after the first are added.
shoot() {
    name="$1"
    shift
    in_xvfb 0 "$SAVED/$name.out" -window -quiet -seed 7 -saved "$SAVED/$name" -screenshot "$SAVED/$name.png" \
        -exec "Vorby.Wixlet.CommandPalette" "$@"
    grep -q "^Screenshot written: $SAVED/$name.png$" "$SAVED/$name.out" || { cat "$SAVED/$name.out"; fail "no screenshot line"; }
}

# The palette: centred 400 pixels left of the middle, 200 down; its title bar, then "Search Command".
PALETTE_TITLE="differs 250 203 1040 216 95"
PALETTE_TEXT="bright 245 228 360 248 30"
# Right of the palette, where ImGui places its demo window.
DEMO_REGION="1060 300 1190 690"

case "$CASE" in
shows)
    shoot shows -exec "Vorby.Wixlet.ShowImGuiDemoWindow 1"
    # shellcheck disable=SC2086
    "$CHECK" "$SAVED/shows.png" 1280 720 $PALETTE_TITLE $PALETTE_TEXT differs $DEMO_REGION 95 || fail "the screenshot does not show both windows"
    ;;
no-demo)
    shoot no-demo -exec "Vorby.Wixlet.ShowImGuiDemoWindow 0"
    # shellcheck disable=SC2086
    "$CHECK" "$SAVED/no-demo.png" 1280 720 $PALETTE_TITLE $PALETTE_TEXT plain $DEMO_REGION 0 || fail "the screenshot shows the demo window"
    ;;
frame)
    shoot frame -screenshot-frame 3
    "$CHECK" "$SAVED/frame.png" 1280 720 || fail "the third frame's screenshot"
    in_xvfb 1 "$SAVED/late.out" -window -quiet -exec DumpCVars -screenshot "$SAVED/late.png" -screenshot-frame 100000
    grep -q "^tarnwick: no screenshot: the run ended after [0-9]* frames, before frame 100000 of the screenshot$" "$SAVED/late.out" ||
        { cat "$SAVED/late.out"; fail "no reason for the missing screenshot"; }
    [ ! -e "$SAVED/late.png" ] || fail "a screenshot of a frame never drawn"
    ;;
no-display)
    env -u DISPLAY -u WAYLAND_DISPLAY "$PROGRAM" -window -quiet -exec DumpCVars >"$SAVED/out" 2>&1
    STATUS=$?
    [ "$STATUS" -eq 1 ] || { cat "$SAVED/out"; fail "exit status $STATUS without a display, not 1"; }
    grep -q "^tarnwick: no display: -window needs X11 or Xvfb$" "$SAVED/out" || { cat "$SAVED/out"; fail "no clear error"; }
    ;;
options)
    expect_status 2 "$SAVED/out" -screenshot "$SAVED/x.png" -exec DumpCVars
    grep -q "^tarnwick: -screenshot goes with -window" "$SAVED/out" || fail "-screenshot alone was not refused clearly"
    expect_status 2 "$SAVED/out" -window -screenshot-frame 3 -exec DumpCVars
    grep -q "^tarnwick: -screenshot-frame goes with -screenshot" "$SAVED/out" || fail "-screenshot-frame alone was not refused clearly"
    for BAD in 0 -1 x 99999999999; do
        expect_status 2 "$SAVED/out" -window -screenshot "$SAVED/x.png" -screenshot-frame "$BAD"
    done
    expect_status 2 "$SAVED/out" -window -screenshot
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
echo "PASSED"
