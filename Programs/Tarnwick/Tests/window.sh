#!/bin/sh
# Checks of the program's window (-window, -screenshot), each run under a virtual X server of its
# own (xvfb-run, software OpenGL through Mesa) with saved data and user settings in a folder of its
# own that is removed afterwards. Usage: window.sh <tarnwick> <screenshot-check> <case>
#   shows       the command palette opened through -exec and ImGui's demo window (its variable set to
#               1) are in the screenshot: its size, the palette's title bar and text, the demo window
#   no-demo     with the variable at 0 the demo window's region is plain background; the palette is there
#   frame       -screenshot-frame N captures the N-th frame; a frame the run never reaches fails the run
#   no-display  without a display, or with one that names no X server, -window fails with a clear
#               error, no crash
#   options     -screenshot without -window, -screenshot-frame without -screenshot, bad frames are refused
#   callback-window, quest-window
#               typed into the window as a person would (X input through xdotool, screenshots of
#               the X screen through xwd): Ctrl+Shift+O opens the palette, a click opens its header,
#               the window's name typed into the search field leaves its one command, a click on it
#               opens the "Callback System" or "Quest System" window (the user settings then list
#               it as open, and only it), Ctrl+Shift+O closes the palette and SIGINT ends the run;
#               in the quest window the first objective's "[+]" completes "Say hello", and the
#               world continued from the interrupted run's save has it done
#   console-toggle
#               a world played with a window has a game viewport: "tw.Debug.Console.Toggle" opens the
#               developer console for its player without a word; the same run without a window
#               says why it cannot
#   console     typed into the developer console as a person would: Alt+` opens it at the bottom
#               of the window (a variable set away from its default is in its state summary), the start of a command typed lists suggestions and Tab takes one,
#               the line finished and run with Ctrl+Enter shows its output in the view
#               (kept open), a second line run with Enter closes it and the execution toast's card
#               shows it for its two seconds; both lines are in the saved
#               history with the first one's output, and Alt+` opens the view again on the
#               latest output
#   debug-menu  the in-game debug menu as a person uses it: Ctrl+Shift+M opens it over the window
#               with its row of system buttons, a click on "Performance" shows that panel with its
#               headline in the right column, a click on its first timer turns the timer's report
#               on (its lines reach the log only from then on), Ctrl+Shift+M closes the menu
#   frontend    -frontend draws its screens in the window: the press-start screen in the middle, its
#               title and its Start button, nothing around it, at the frame asked for
#   frontend-start
#               a click on the press-start screen's Start button, as a person would, lets the flow
#               go on: the main screen replaces it and the flow finishes; SIGINT ends the run
#   world-debug "tw.WorldDebug" through -exec opens the world debugger on the generated world: its
#               map shows the map's background (its colour) with the player's camera and pawn in
#               white at its middle and a location's pin where the map puts it; two runs of the same
#               seed give the same map
#   world-debug-window
#               the debugger's window as a person uses it: opened through -exec on a world that
#               plays, it shows its frame at the top right with the toolbar (its toggles lit), the
#               legend panel, the map, the inspector and the status bar; a click on a location's pin,
#               found by its colour, selects it: the map draws the selection around it and the inspector
#               shows the location's card with its state; Escape closes the window
# Every run's exit status is checked: 0 on success, 1 for no display or no screenshot, 2 for a bad option.
set -u
PROGRAM="$1"
CHECK="$2"
CASE="$3"
. "$(dirname "$0")/common.sh"
# The cases typed into a window run this script again under the virtual screen, as "inside-<case>",
# in the scratch folder of the outer run.
if [ -z "${TW_WINDOW_SAVED:-}" ]; then
    SAVED=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-window-$$-XXXXXX")
    trap 'rm -rf "$SAVED"' EXIT
else
    SAVED="$TW_WINDOW_SAVED"
fi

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

# The program of an "inside-" case, playing its world in the background until it is stopped.
RUN_PID=""
stop_run_on_exit() {
    [ -n "$RUN_PID" ] && kill "$RUN_PID" 2>/dev/null
    wait 2>/dev/null
}

# Starts the program on a new world that plays for up to a minute (the arguments added to its
# options), and waits (up to two minutes:
# the sanitizer's build is slow) until the world is made and its quest printed: from then on the
# world's debug windows are in the palette.
start_playing() {
    "$PROGRAM" -window -seed 7 -saved "$SAVED/world" -time 60 "$@" >"$SAVED/run.out" 2>&1 &
    RUN_PID=$!
    TRIES=0
    until grep -q '^Quest ' "$SAVED/run.out"; do
        kill -0 "$RUN_PID" 2>/dev/null || { cat "$SAVED/run.out"; fail "the run ended before its world was made"; }
        TRIES=$((TRIES + 1))
        [ "$TRIES" -le 600 ] || { cat "$SAVED/run.out"; fail "no world after two minutes"; }
        sleep 0.2
    done
    timeout 60 xdotool search --sync --onlyvisible --name '^Tarnwick$' >/dev/null || fail "no window named Tarnwick within a minute"
    # The pointer rests in the window, below where the palette and the debug windows open.
    xdotool mousemove 640 680
}

# Ends the run as an interrupt does; it must save and exit 0.
stop_playing() {
    kill -INT "$RUN_PID"
    wait "$RUN_PID"
    STATUS=$?
    RUN_PID=""
    [ "$STATUS" -eq 0 ] || { cat "$SAVED/run.out"; fail "the interrupted run gave exit status $STATUS, not 0"; }
}

# Waits (up to 20 seconds) until the X screen shows what the screenshot checks after the first
# argument ask for; the last screen is kept as $SAVED/<first argument>.ppm.
wait_for_screen() {
    SHOT="$SAVED/$1.ppm"
    shift
    TRIES=0
    while :; do
        xwd -root -silent | xwdtopnm >"$SHOT" 2>/dev/null
        "$CHECK" "$SHOT" 1280 720 "$@" >"$SAVED/check.out" && return 0
        TRIES=$((TRIES + 1))
        [ "$TRIES" -le 100 ] || { cat "$SAVED/check.out"; fail "the screen never showed it: $*"; }
        sleep 0.2
    done
}

# Keys held long enough for a frame to see them (the SDL2 back end of this ImGui has no event queue:
# a key pressed and let go within one frame is never seen).
press() {
    xdotool keydown "$1" sleep 0.5 keyup "$1"
}

click_at() {
    xdotool mousemove "$1" "$2" sleep 0.3 click 1
}

# Opens the debug window labelled $2 (its name $1) from the palette, as a person would; the window's
# first row of text, its own content, is in the region $3.
open_from_palette() {
    start_playing
    press ctrl+shift+o
    # shellcheck disable=SC2086
    wait_for_screen palette $PALETTE_TITLE $PALETTE_TEXT plain $DEBUG_WINDOW_BODY 0
    click_at 350 "$HEADER_Y"
    # shellcheck disable=SC2086
    wait_for_screen header bright $FIRST_ROW 30 bright $SECOND_ROW 30
    click_at 350 "$SEARCH_Y"
    xdotool type --delay 50 "$2"
    # shellcheck disable=SC2086
    wait_for_screen search bright $SEARCH_FIELD 30 bright $FIRST_ROW 30 plain $SECOND_ROW 0
    click_at 330 "$FIRST_ROW_Y"
    # shellcheck disable=SC2086
    wait_for_screen opened differs $DEBUG_WINDOW_BODY 95
    # The chord again: the palette closes, the window stays.
    xdotool mousemove 640 680
    press ctrl+shift+o
    # shellcheck disable=SC2086
    wait_for_screen closed plain $PALETTE_RIGHT 0 differs $DEBUG_WINDOW_BODY 95 bright $3 30
}

# Ends the run of open_from_palette; the window named $1 must be the one open.
stop_and_check_open() {
    stop_playing
    # Opening a window lists it among the open ones in the user settings, at once.
    SETTINGS=$(find "$XDG_CONFIG_HOME" -name 'UserGame.ini')
    [ -n "$SETTINGS" ] || fail "no user settings were written"
    grep -qx "PreviouslyOpenWindows=$1" "$SETTINGS" || { cat "$SETTINGS"; fail "the user settings do not list $1 as open"; }
    [ "$(grep -c '^PreviouslyOpenWindows=' "$SETTINGS")" -eq 1 ] || { cat "$SETTINGS"; fail "another window was opened too"; }
}

# Runs the case $1 of this script under its own virtual screen.
inside_xvfb() {
    command -v xdotool >/dev/null 2>&1 || fail "xdotool is not installed (scripts/setup.sh installs it)"
    command -v xwd >/dev/null 2>&1 || fail "xwd is not installed (scripts/setup.sh installs x11-apps)"
    command -v xwdtopnm >/dev/null 2>&1 || fail "xwdtopnm is not installed (scripts/setup.sh installs netpbm)"
    TW_WINDOW_SAVED="$SAVED" xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" sh "$0" "$PROGRAM" "$CHECK" "inside-$1" \
        >"$SAVED/inside.out" 2>&1
    STATUS=$?
    cat "$SAVED/inside.out"
    [ "$STATUS" -eq 0 ] || fail "the case $1 under Xvfb gave exit status $STATUS"
    grep -q '^PASSED$' "$SAVED/inside.out" || fail "the case $1 under Xvfb did not pass"
}

# Keys held long enough for a frame to see them, but shorter than the key repeat's delay.
tap() {
    xdotool keydown "$1" sleep 0.2 keyup "$1"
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
# The palette's rows: the search field, the header of the debug windows' commands and the two
# commands (17 pixels apart) under it; the end of its title bar, right of any debug window.
SEARCH_Y=257
HEADER_Y=301
FIRST_ROW_Y=322
SEARCH_FIELD="252 251 450 264"
FIRST_ROW="266 316 420 328"
SECOND_ROW="266 338 420 346"
PALETTE_RIGHT="900 203 1040 216"
# A debug window opens in the middle of the window, 500 by 300 pixels: its part below the palette.
DEBUG_WINDOW_BODY="400 360 880 500"
# The first row of text in each: the rows differ in height (the quest window has a search field
# first), so each window's region is blank or holds no text in the other.
CALLBACK_FIRST_ROW="420 263 600 277"
QUEST_FIRST_ROW="420 284 610 298"
# In the quest window: the quest's header, "Active Objectives:", the first objective's "[+]" and,
# right of where that button stands a row further down, where "Completed Objectives:" comes once
# the first objective is done (the second objective's text, blue, until then).
QUEST_HEADER_Y=290
ACTIVE_TITLE="398 328 520 340"
FIRST_OBJECTIVE_Y=355
COMPLETED_TITLE_RAISED="450 389 545 401"

# The developer console at the bottom of the window, 360 pixels tall: its toolbar's labels, the
# output panel's first lines (right of the side panels) and its input line.
# (The input line's region starts right of where its caret blinks.)
CONSOLE_TOOLBAR="80 380 600 395"
CONSOLE_OUTPUT="280 405 900 436"
CONSOLE_INPUT="30 568 400 584"
CONSOLE_SUGGESTIONS="10 608 400 622"
CONSOLE_STATE_ROW="920 403 1270 419"
# The debug menu over the whole window: its row of system buttons at the top left ("Purro
# Navigation", "Performance", "Nullpointer Test"), the "Performance" panel's headline at the top of
# the right column and its first timer's entry two rows below.
MENU_BUTTONS="8 8 340 26"
PERFORMANCE_BUTTON_X=178
PERFORMANCE_HEADLINE="644 58 744 78"
FIRST_TIMER_X=700
FIRST_TIMER_Y=115

# The execution toast's card, at the bottom centre of the window: its command and output lines
# (its height follows the output's).
TOAST_COMMAND="320 620 560 695"

# The front end's screen, a panel in the middle of the window: the panel itself, the press-start
# screen's title and Start button; the main screen's third line, wider than the press-start
# screen's (whose row there is blank on the left); the window around the panel.
FRONTEND_PANEL="383 296 897 424"
FRONTEND_TITLE="590 312 690 330"
FRONTEND_START_BUTTON="617 386 663 406"
FRONTEND_START_Y=396
FRONTEND_MAIN_LINE="410 364 540 380"
FRONTEND_OUTSIDE="60 60 360 270"

# The world debugger's map fills its window's body between the legend and inspector panels, from (340, 185) to
# (1018, 675) (its background (0.009, 0.013, 0.02) linear under the grid darkening: 0e1318 on the
# screen). The map is centred on the player's pawn, where the camera's square and the pawn's
# triangle are drawn in white. In the world of seed 7 a location's pin (the Locations layer's
# colour (0.3, 0.7, 0.9): 95daf4) is drawn up and to the right of the pawn at the map's first zoom
# (200 world units a pixel).
MAP_BACKGROUND=0e1318
MAP_REGION="345 190 1010 670"
MAP_MIDDLE="664 413 694 443"
MAP_LOCATION="694 386 706 402"
MAP_LOCATION_COLOUR=95daf4
# The debugger's window: 1180 x 696 at the top right, 12 from the top and right; its colours are the
# linear values times 255 (the darkest background 020305, the panel background 05070b, the accent
# 47d6ff of a lit toggle). Below the toolbar the legend panel (240 wide) and the map; the status bar
# along the bottom.
DEBUG_WINDOW_TOOLBAR="colour=020305 105 150 1270 180 50"
DEBUG_WINDOW_LIT="find=47d6ff 105 20 1270 70 100"
DEBUG_WINDOW_LEGEND="colour=05070b 105 200 330 660 50"
DEBUG_WINDOW_MAP="colour=0e1318 345 190 1010 670 50"
DEBUG_WINDOW_MAP_AREA="345 190 1010 670"
DEBUG_WINDOW_STATUS="colour=020305 105 684 1270 706 50"
DEBUG_WINDOW_STATUS_BAND="105 684 1270 706"
# The inspector panel (260 wide) at the right: its selection card's fill (0.024, 0.066, 0.09) and, on
# the card's third line, the state of a present location in the Locations layer's present colour.
DEBUG_WINDOW_INSPECTOR_CARD="colour=061117 1030 200 1195 356 60"
DEBUG_WINDOW_INSPECTOR_STATE="find=3090ad 1030 270 1195 290 8"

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
    # A display that names no X server is no display either (no window drawn off screen instead).
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:97 "$PROGRAM" -window -quiet -exec DumpCVars >"$SAVED/out" 2>&1
    STATUS=$?
    [ "$STATUS" -eq 1 ] || { cat "$SAVED/out"; fail "exit status $STATUS with a display that names no X server, not 1"; }
    grep -q "^tarnwick: no display: -window needs X11 or Xvfb (" "$SAVED/out" || { cat "$SAVED/out"; fail "no clear error for a display that cannot be opened"; }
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
console-toggle)
    NEEDS_VIEWPORT="^The developer console requires a local player in a game viewport\.$"
    in_xvfb 0 "$SAVED/toggle.out" -window -quiet -seed 7 -saved "$SAVED/toggle" -exec tw.Debug.Console.Toggle
    ! grep -q "$NEEDS_VIEWPORT" "$SAVED/toggle.out" || { cat "$SAVED/toggle.out"; fail "the window's player had no game viewport"; }
    expect_status 0 "$SAVED/headless.out" -quiet -seed 7 -saved "$SAVED/headless" -exec tw.Debug.Console.Toggle
    grep -q "$NEEDS_VIEWPORT" "$SAVED/headless.out" || { cat "$SAVED/headless.out"; fail "the headless run did not say why the console cannot open"; }
    ;;
callback-window)
    inside_xvfb callback-window
    ;;
quest-window)
    inside_xvfb quest-window
    ;;
inside-callback-window)
    trap stop_run_on_exit EXIT
    # Its first row: the debug callback's category.
    open_from_palette Callback "Callback System" "$CALLBACK_FIRST_ROW"
    stop_and_check_open Callback
    ;;
inside-quest-window)
    trap stop_run_on_exit EXIT
    # Its first row, below its search field: the content quest.
    open_from_palette Quest "Quest System" "$QUEST_FIRST_ROW"
    # The quest's header opens on its objectives, each with its "[+]"; the first one's completes
    # "Say hello" on this machine, the server: it moves under "Completed Objectives:", whose title
    # comes up a row (where "Hear "farewell"" was, in blue).
    click_at 500 "$QUEST_HEADER_Y"
    # shellcheck disable=SC2086
    wait_for_screen objectives bright $ACTIVE_TITLE 30 dim $COMPLETED_TITLE_RAISED 0
    click_at 430 "$FIRST_OBJECTIVE_Y"
    # shellcheck disable=SC2086
    wait_for_screen completed bright $COMPLETED_TITLE_RAISED 30
    stop_and_check_open Quest
    # The interrupted run saved it: the world continued has "Say hello" done.
    expect_status 0 "$SAVED/continued.out" -continue -saved "$SAVED/world"
    grep -q "^Quest Quests.FirstSteps 'First steps': active; Say hello: done; Say farewell: active$" "$SAVED/continued.out" ||
        { grep '^Quest ' "$SAVED/continued.out"; fail "the objective completed in the window was not saved"; }
    ;;
console)
    inside_xvfb console
    ;;
inside-console)
    trap stop_run_on_exit EXIT
    # A variable away from its default: the state summary has a row for it.
    start_playing -exec "tw.time.timespeedscale 2"
    # shellcheck disable=SC2086
    wait_for_screen closed dim $CONSOLE_INPUT 0 dim $CONSOLE_OUTPUT 0
    press alt+grave
    # The view: its toolbar's labels and the state summary's first row with its value (white); the
    # input line is empty and no command ran yet.
    # shellcheck disable=SC2086
    wait_for_screen opened bright $CONSOLE_TOOLBAR 30 bright $CONSOLE_STATE_ROW 3 dim $CONSOLE_OUTPUT 0
    # Typing the start of a command lists the commands it may be under the input line; Tab takes
    # the first (a command without known arguments: no space after it).
    xdotool type --delay 50 "DumpCV"
    # shellcheck disable=SC2086
    wait_for_screen suggested bright $CONSOLE_SUGGESTIONS 30
    tap Tab
    xdotool type --delay 50 " tw.time.hour"
    # shellcheck disable=SC2086
    wait_for_screen typed bright $CONSOLE_INPUT 30
    tap ctrl+Return
    # Kept open: the output of the line (its one variable) is in the view, the input line empty.
    # shellcheck disable=SC2086
    wait_for_screen output bright $CONSOLE_OUTPUT 30 dim $CONSOLE_INPUT 0
    xdotool type --delay 50 "DumpCVars tw.time.timespeedscale"
    tap Return
    # Enter runs it and closes the view; the execution toast's card shows the command at the
    # bottom centre instead, and is gone after its two seconds.
    # shellcheck disable=SC2086
    wait_for_screen toast dim $CONSOLE_TOOLBAR 0 dim $CONSOLE_INPUT 0 bright $TOAST_COMMAND 30
    # shellcheck disable=SC2086
    wait_for_screen toast-gone dim $TOAST_COMMAND 0 dim $CONSOLE_TOOLBAR 0
    # Opened again, it shows the latest output: the second line's.
    press alt+grave
    # shellcheck disable=SC2086
    wait_for_screen reopened bright $CONSOLE_TOOLBAR 30 bright $CONSOLE_OUTPUT 30
    stop_playing
    HISTORY="$SAVED/world/DeveloperConsole/v1/History"
    [ -d "$HISTORY" ] || { find "$SAVED/world" -maxdepth 3; fail "no console history was saved"; }
    FIRST=$(grep -l '"command": "DumpCVars tw.time.hour",' "$HISTORY"/* 2>/dev/null | head -n 1)
    [ -n "$FIRST" ] || { cat "$HISTORY"/*; fail "the first typed line is not in the saved history"; }
    grep -q '"source": "Console",' "$FIRST" || { cat "$FIRST"; fail "the first line did not come from the console view"; }
    grep -q '"output": "\[LogPlayerController\] tw.time.hour = ' "$FIRST" || { cat "$FIRST"; fail "the first line's output is not in its record"; }
    grep -l '"command": "DumpCVars tw.time.timespeedscale",' "$HISTORY"/* >/dev/null 2>&1 || fail "the second typed line is not in the saved history"
    ;;
debug-menu)
    inside_xvfb debug-menu
    ;;
inside-debug-menu)
    trap stop_run_on_exit EXIT
    start_playing
    # shellcheck disable=SC2086
    wait_for_screen closed dim $MENU_BUTTONS 0
    press ctrl+shift+m
    # shellcheck disable=SC2086
    wait_for_screen opened bright $MENU_BUTTONS 30 plain $PERFORMANCE_HEADLINE 0
    # No timer is reported while its entry is off.
    ! grep -q '^LogPerformance: ' "$SAVED/run.out" || { grep '^LogPerformance: ' "$SAVED/run.out"; fail "a timer was reported before its entry was on"; }
    click_at "$PERFORMANCE_BUTTON_X" 17
    # shellcheck disable=SC2086
    wait_for_screen panel differs $PERFORMANCE_HEADLINE 10
    click_at "$FIRST_TIMER_X" "$FIRST_TIMER_Y"
    xdotool mousemove 640 680
    # The provider has the entry's state: the performance display reports that timer from now on.
    TRIES=0
    until grep -q '^LogPerformance: .* ms$' "$SAVED/run.out"; do
        TRIES=$((TRIES + 1))
        [ "$TRIES" -le 100 ] || { tail -n 20 "$SAVED/run.out"; fail "the timer turned on in the menu was never reported"; }
        sleep 0.2
    done
    press ctrl+shift+m
    # shellcheck disable=SC2086
    wait_for_screen closed-again dim $MENU_BUTTONS 0 plain $PERFORMANCE_HEADLINE 0
    stop_playing
    ;;
frontend)
    in_xvfb 0 "$SAVED/frontend.out" -frontend -window -time 3 -saved "$SAVED/frontend" -screenshot "$SAVED/frontend.png" -screenshot-frame 100
    grep -qx "Menu screen: FrontendPressStartScreen" "$SAVED/frontend.out" || { cat "$SAVED/frontend.out"; fail "no press-start screen"; }
    # shellcheck disable=SC2086
    "$CHECK" "$SAVED/frontend.png" 1280 720 differs $FRONTEND_PANEL 95 bright $FRONTEND_TITLE 30 differs $FRONTEND_START_BUTTON 95 \
        bright $FRONTEND_START_BUTTON 20 dim $FRONTEND_MAIN_LINE 0 plain $FRONTEND_OUTSIDE 0 || fail "the screenshot does not show the press-start screen"
    ;;
frontend-start)
    inside_xvfb frontend-start
    ;;
inside-frontend-start)
    trap stop_run_on_exit EXIT
    "$PROGRAM" -frontend -window -time 120 -saved "$SAVED/frontend" >"$SAVED/run.out" 2>&1 &
    RUN_PID=$!
    timeout 60 xdotool search --sync --onlyvisible --name '^Tarnwick$' >/dev/null || fail "no window named Tarnwick within a minute"
    # shellcheck disable=SC2086
    wait_for_screen press-start bright $FRONTEND_TITLE 30 differs $FRONTEND_START_BUTTON 95 dim $FRONTEND_MAIN_LINE 0
    click_at 640 "$FRONTEND_START_Y"
    # shellcheck disable=SC2086
    wait_for_screen main bright $FRONTEND_TITLE 30 bright $FRONTEND_MAIN_LINE 30
    stop_playing
    grep -qx "Menu screen: FrontendMainScreen" "$SAVED/run.out" || { cat "$SAVED/run.out"; fail "the main screen was not on the menu layer"; }
    grep -qx "Front-end flow: finished" "$SAVED/run.out" || { cat "$SAVED/run.out"; fail "the flow did not finish"; }
    ;;
world-debug)
    for RUN in first second; do
        # The world's creation takes the first hundred frames of the window; the debugger opens on the
        # frame after its command and stays open while the world plays. (The last frame comes after the
        # world is gone.)
        in_xvfb 0 "$SAVED/debug-$RUN.out" -window -quiet -seed 7 -saved "$SAVED/debug-$RUN" -time 5 \
            -screenshot "$SAVED/debug-$RUN.png" -screenshot-frame 140 -exec tw.WorldDebug
        grep -q "^Screenshot written: $SAVED/debug-$RUN.png$" "$SAVED/debug-$RUN.out" || { cat "$SAVED/debug-$RUN.out"; fail "no screenshot line"; }
    done
    # The map's background shows between the observations; the biome stamps' rectangles cover about a
    # tenth of it.
    # shellcheck disable=SC2086
    "$CHECK" "$SAVED/debug-first.png" 1280 720 colour=$MAP_BACKGROUND $MAP_REGION 85 bright $MAP_MIDDLE 10 \
        colour=$MAP_LOCATION_COLOUR $MAP_LOCATION 5 || fail "the screenshot does not show the map with the player and the location"
    # shellcheck disable=SC2086
    # The creatures walk the paths their navigation queries answer on worker threads, so where they
    # stand at one frame varies by some hundred pixels between runs (a few of them beside the pawn, in
    # the middle, and at this zoom some beside the location's pin); everything else is the same (the
    # map of another seed differs by some 18,000), and the pin is where it was.
    # shellcheck disable=SC2086
    "$CHECK" "$SAVED/debug-second.png" 1280 720 same=$SAVED/debug-first.png $MAP_REGION 4000 \
        colour=$MAP_LOCATION_COLOUR $MAP_LOCATION 5 same=$SAVED/debug-first.png $MAP_MIDDLE 60 || fail "the same seed drew another map"
    ;;
world-debug-window)
    inside_xvfb world-debug-window
    ;;
inside-world-debug-window)
    trap stop_run_on_exit EXIT
    start_playing -exec tw.WorldDebug
    # shellcheck disable=SC2086
    wait_for_screen debugger $DEBUG_WINDOW_TOOLBAR $DEBUG_WINDOW_LIT $DEBUG_WINDOW_LEGEND $DEBUG_WINDOW_MAP $DEBUG_WINDOW_STATUS
    # The location's pin, wherever the map put it.
    "$CHECK" "$SAVED/debugger.ppm" 1280 720 find=$MAP_LOCATION_COLOUR $DEBUG_WINDOW_MAP_AREA 5 >"$SAVED/find.out" \
        || { cat "$SAVED/find.out"; fail "no location pin on the map"; }
    set -- $(sed -n 's/^found //p' "$SAVED/find.out")
    PIN_X="$1"
    PIN_Y="$2"
    AROUND="$((PIN_X - 24)) $((PIN_Y - 24)) $((PIN_X + 24)) $((PIN_Y + 24))"
    # The pointer away from the map, so that nothing hovers the pin in the picture before the click.
    xdotool mousemove 640 700
    sleep 0.5
    xwd -root -silent | xwdtopnm >"$SAVED/before.ppm" 2>/dev/null
    click_at "$PIN_X" "$PIN_Y"
    xdotool mousemove 640 700
    # The selection is drawn around the pin (rings, its placement rules): more than the hover changes.
    TRIES=0
    # shellcheck disable=SC2086
    while "$CHECK" "$SAVED/selected.ppm" 1280 720 same="$SAVED/before.ppm" $AROUND 150 >/dev/null 2>&1 \
        || [ ! -s "$SAVED/selected.ppm" ]; do
        TRIES=$((TRIES + 1))
        [ "$TRIES" -le 50 ] || fail "the click on the pin at $PIN_X $PIN_Y selected nothing"
        sleep 0.2
        xwd -root -silent | xwdtopnm >"$SAVED/selected.ppm" 2>/dev/null
    done
    # shellcheck disable=SC2086
    "$CHECK" "$SAVED/selected.ppm" 1280 720 $DEBUG_WINDOW_TOOLBAR $DEBUG_WINDOW_LEGEND $DEBUG_WINDOW_STATUS \
        || fail "the window's panels went away after the click"
    # The inspector shows the location: its selection card, which was not there before the click, with
    # the location's state ("Present") in its state colour.
    # shellcheck disable=SC2086
    "$CHECK" "$SAVED/before.ppm" 1280 720 $DEBUG_WINDOW_INSPECTOR_CARD >/dev/null && fail "a selection card before the click"
    TRIES=0
    # shellcheck disable=SC2086
    until "$CHECK" "$SAVED/selected.ppm" 1280 720 $DEBUG_WINDOW_INSPECTOR_CARD $DEBUG_WINDOW_INSPECTOR_STATE >"$SAVED/check.out"; do
        TRIES=$((TRIES + 1))
        [ "$TRIES" -le 50 ] || { cat "$SAVED/check.out"; fail "the inspector does not show the selected location's state"; }
        sleep 0.2
        xwd -root -silent | xwdtopnm >"$SAVED/selected.ppm" 2>/dev/null
    done
    press Escape
    # shellcheck disable=SC2086
    wait_for_screen closed plain $DEBUG_WINDOW_STATUS_BAND 0
    stop_playing
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
echo "PASSED"
