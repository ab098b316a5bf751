#!/usr/bin/env bash
# Plays the game as a player would, through the X server: tower is started on
# a private Xvfb of this script's own (a laptop's 1280x800, whatever display is
# set), in a scratch folder of its own that holds the repository's assets and a
# fresh data/ (the developer's own settings and screenshots are never read nor
# written), and driven with synthetic X events (xdotool) through the
# tutorial pages, a building choice, a placement and a turn, with
# the window's picture checked between the steps; F12 must write a screenshot,
# closing the window must end the game with status 0, and no line of the sound
# libraries' own may reach its standard error. Then the sanitizer
# build of the game is started and closed the same way, in a scratch folder and
# a fresh data/ of its own: it must find no memory error and no leak of ours
# (tests/lsan.supp names the libraries' own).
# Every click is an instant one (press and release at once, as a touchpad's
# tap sends them) and the very first one after start must count; the key is
# tapped the same way. Every wait is on what the screen shows, bounded in time.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"

bash scripts/install-deps.sh
# shellcheck source=scripts/xvfb.sh
# A laptop's screen: the game must fit there, and the software renderer draws
# the smaller window's frames faster, so the first turn (timed in frames)
# comes sooner.
source scripts/xvfb.sh private 1280x800
export ALSOFT_DRIVERS=null
export LIBGL_ALWAYS_SOFTWARE=1

# The release build, or the one TOWER_BUILD names.
BUILD="${TOWER_BUILD:-build/release}"
if [ -z "${TOWER_BUILD:-}" ]; then
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTOWER_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$BUILD" -j "${JOBS:-3}" --target tower screen_probe >/dev/null
PROBE="$(cd "$BUILD" && pwd)/tools/screen_probe"
GAME="$(cd "$BUILD" && pwd)/tower"
TEXTURES="$ROOT/assets/textures"
WORK="$(mktemp -d)"
# A folder for a game to play in: the repository's assets, and no data/, which
# the game makes itself, as on a first start.
play_folder() {
    mkdir "$1"
    ln -s "$ROOT/assets" "$1/assets"
}
PLAY="$WORK/play"
play_folder "$PLAY"
GAME_GROUP=""
SANITIZED_GROUP=""

finish() {
    local group
    for group in $GAME_GROUP $SANITIZED_GROUP; do
        kill -- "-$group" 2>/dev/null || true
    done
    rm -rf "$WORK"
}
trap 'finish; stop_private_xvfb' EXIT

passed=0
fail() {
    echo "e2e FAILED: $*"
    echo "--- game output"
    tail -n 20 "$WORK/game.log" || true
    if [ -s "$WORK/sanitized.log" ]; then
        echo "--- sanitizer game output"
        tail -n 60 "$WORK/sanitized.log"
    fi
    cp "$WORK/screen.png" "$ROOT/build/e2e-failure.png" 2>/dev/null && echo "last screen: build/e2e-failure.png"
    exit 1
}
pass() {
    passed=$((passed + 1))
    echo "e2e ok: $*"
}

grab() { "$PROBE" grab "$WINDOW" "$WORK/screen.png"; }
# Mean colour difference between the window and a picture, with diff's options.
differs() { grab && "$PROBE" diff "$WORK/screen.png" "$@"; }
# Waits up to $1 seconds until the shell test in $2 holds.
wait_for() {
    local limit=$1 condition=$2 start=$SECONDS
    while [ $((SECONDS - start)) -lt "$limit" ]; do
        if eval "$condition"; then return 0; fi
        sleep 0.3
    done
    return 1
}
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
looks_like() { below "$(differs "$@")" 12; }
# An instant click: press and release at once.
click() { xdotool click 1; }
# Whether the process lives and has not yet ended (an ended child stays a
# zombie until it is waited for).
running() {
    local state
    state="$(ps -o stat= -p "$1" 2>/dev/null)" || return 1
    [ -n "$state" ] && [ "${state:0:1}" != Z ]
}
# The visible window of the process named $2 in the process group $1.
window_of() { xdotool search --onlyvisible --pid "$(pgrep -g "$1" -x "$2" | head -n1)" 2>/dev/null | head -n1; }
# Asks the window to close as a window manager's close button does, and waits
# up to $2 seconds for the program started as the group leader $1 to end; its
# exit status is left in $ended_with.
close_and_wait() {
    local group=$1 limit=$2
    "$PROBE" close "$WINDOW" || return 1
    wait_for "$limit" '! running "$group"' || return 1
    ended_with=0
    wait "$group" || ended_with=$?
}

shots() { find "$PLAY/data/screenshots" -name '*.png' 2>/dev/null | wc -l; }

# The pointer where the window opens, in the middle of the screen, as on a
# fresh desktop: the window comes up under it.
read -r SCREEN_W SCREEN_H < <(xdotool getdisplaygeometry)
xdotool mousemove $((SCREEN_W / 2)) $((SCREEN_H / 2))
# With the sound device this machine has, as a player starts it: without one,
# the sound libraries' own lines must not reach the player (checked at the end).
(cd "$PLAY" && exec setsid env -u ALSOFT_DRIVERS "$GAME") >"$WORK/game.log" 2>&1 &
GAME_GROUP=$!
WINDOW=""
wait_for 120 'WINDOW="$(window_of "$GAME_GROUP" tower)"; [ -n "$WINDOW" ]' || fail "no game window"
read -r WIDTH HEIGHT < <(xdotool getwindowgeometry --shell "$WINDOW" | awk -F= '/^WIDTH/ {w=$2} /^HEIGHT/ {h=$2} END {print w, h}')
echo "game window $WINDOW: ${WIDTH}x$HEIGHT"
PANEL_TOP=$((HEIGHT - 512))

wait_for 60 'looks_like "$TEXTURES/tutorial-1.png" --stretch' || fail "the first tutorial page is not shown"
pass "the game opens on the first tutorial page"

# The pointer is put over the window without a click; the tutorial covers
# the whole window, so its pages turn wherever the pointer is.
xdotool mousemove --window "$WINDOW" $((WIDTH / 2)) $((HEIGHT / 2))
click
wait_for 30 'looks_like "$TEXTURES/tutorial-2.png" --stretch' || fail "the first click after start does not turn the page"
pass "the very first click turns the tutorial page"
click
wait_for 30 'looks_like "$TEXTURES/tutorial-3.png" --stretch' || fail "the second click does not turn to the third page"
click
wait_for 30 'looks_like "$TEXTURES/uiPanel.png" --at 0 $PANEL_TOP --box 0 $PANEL_TOP 256 512' ||
    fail "the third click does not start the game"
pass "the third click shows the game with its panel"

INFO_BOX="--at 0 $PANEL_TOP --box 8 $((PANEL_TOP + 60)) 240 140"
below "$(differs "$TEXTURES/uiPanel.png" $INFO_BOX)" 3 || fail "the info text is not empty at the start"
# The third build button: room.
# Moved onto and clicked at once, as a quick player does: the click counts
# where the pointer is now.
xdotool mousemove --window "$WINDOW" $((2 + 36 * 2 + 2 + 16)) $((PANEL_TOP + 16 + 2 + 16)) click 1
wait_for 30 '! below "$(differs "$TEXTURES/uiPanel.png" $INFO_BOX)" 3' || fail "choosing a building writes no info text"
pass "a build button shows its building's text"

grab && cp "$WORK/screen.png" "$WORK/before-placing.png"
MONEY_BOX="--box 170 $((PANEL_TOP + 230)) 80 16"
LOG_BOX="--box 8 $((PANEL_TOP + 320)) 240 180"
# An empty core cell of the first floor, down and left of the tower's middle;
# the view's angle is fixed vertically, so its cells scale with the height.
VIEW_MIDDLE_X=$((256 + (WIDTH - 256) / 2))
xdotool mousemove --window "$WINDOW" $((VIEW_MIDDLE_X - HEIGHT * 5 / 18)) $((HEIGHT / 2 - HEIGHT / 24)) click 1
wait_for 30 '! below "$(differs "$WORK/before-placing.png" $MONEY_BOX)" 2' || fail "placing a room takes no money"
below "$(differs "$WORK/before-placing.png" $LOG_BOX)" 1 || fail "the placement was refused"
pass "a click in the view places the room and pays for it"

grab && cp "$WORK/screen.png" "$WORK/before-turn.png"
# Game time moves one step's worth a frame: on a busy machine drawing a few
# frames a second, the first trip's 10 seconds take minutes.
wait_for 400 '! below "$(differs "$WORK/before-turn.png" $LOG_BOX)" 2' || fail "no turn writes to the log"
pass "a turn runs and writes its messages"

xdotool key F12
wait_for 15 '[ "$(shots)" -gt 0 ]' || fail "F12 wrote no screenshot"
newest="$(ls -t "$PLAY"/data/screenshots/*.png | head -n1)"
# The view moves on (waves, the boat, a shake); the panel's upper half holds still.
below "$(differs "$newest" --box 0 "$PANEL_TOP" 256 200)" 12 || fail "the screenshot is not the picture on screen"
pass "F12 writes the picture on screen to data/screenshots/${newest##*/}"

# There is no quit key: closing the window ends the game, with status 0.
close_and_wait "$GAME_GROUP" 60 || fail "closing the window does not end the game"
GAME_GROUP=""
[ "$ended_with" -eq 0 ] || fail "the game closed with status $ended_with"
pass "closing the window ends the game with status 0"
! grep -q "^\(ALSA lib\|AL lib\)" "$WORK/game.log" || fail "the sound libraries wrote to standard error"
pass "no line of the sound libraries reached standard error"

# The sanitizer build, started and closed the same way once it has drawn its
# first page: LeakSanitizer runs at exit and makes the status non-zero on any
# leak it is not told to pass over.
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DTOWER_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null
cmake --build build/asan -j "${JOBS:-3}" --target tower >/dev/null
# shellcheck source=scripts/sanitizers.sh
source "$ROOT/scripts/sanitizers.sh"
# Not the first game's folder, whose data/ holds its settings and screenshot by now.
SANITIZED_PLAY="$WORK/sanitized-play"
play_folder "$SANITIZED_PLAY"
(cd "$SANITIZED_PLAY" && exec setsid "$ROOT/build/asan/tower") >"$WORK/sanitized.log" 2>&1 &
SANITIZED_GROUP=$!
wait_for 180 'WINDOW="$(window_of "$SANITIZED_GROUP" tower)"; [ -n "$WINDOW" ]' || fail "no sanitizer game window"
wait_for 120 'looks_like "$TEXTURES/tutorial-1.png" --stretch' || fail "the sanitizer game shows no first page"
close_and_wait "$SANITIZED_GROUP" 120 || fail "closing the window does not end the sanitizer game"
SANITIZED_GROUP=""
[ "$ended_with" -eq 0 ] || fail "the sanitizer game closed with status $ended_with"
! grep -q "ERROR: \(LeakSanitizer\|AddressSanitizer\)\|runtime error" "$WORK/sanitized.log" ||
    fail "the sanitizer game reported an error"
pass "the sanitizer game closes with status 0 and reports nothing"

echo "e2e: all $passed checks held"
