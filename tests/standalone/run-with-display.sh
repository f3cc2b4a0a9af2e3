#!/usr/bin/env bash
# Runs a command on a private virtual X display (Xvfb, 1920 x 1200) that ends with it.
# OSMIRA_SCREEN_SIZE=1366x768 gives the screen another size; OSMIRA_WINDOW_MANAGER=openbox runs that
# window manager on it, as a desktop does. Where openbox is not installed such a run is skipped
# (exit code 77), except under CI, which installs it.
# Listing tests needs no display.
# Needs xvfb and x11-utils.
set -uo pipefail

screen_size=${OSMIRA_SCREEN_SIZE:-1920x1200}
window_manager=${OSMIRA_WINDOW_MANAGER:-}
case "$window_manager" in
    "") ;;
    openbox)
        if ! command -v openbox >/dev/null; then
            [ -n "${CI:-}" ] && { echo "openbox is not installed" >&2; exit 1; }
            echo "skipped: openbox is not installed"
            exit 77
        fi ;;
    *) echo "unknown window manager: $window_manager" >&2; exit 1 ;;
esac

for argument in "$@"; do
    if [ "$argument" = "--gtest_list_tests" ]; then
        exec "$@"
    fi
done

folder=$(mktemp -d)
server=""
manager=""
trap '[ -n "$manager" ] && { kill "$manager" 2>/dev/null; wait "$manager" 2>/dev/null; }
      [ -n "$server" ] && { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; }; rm -rf "$folder"' EXIT

# Display numbers from 100 up, never :0: a test without a display of its own falls back to :0, and
# would lose its connection when this server ends. Parallel runs skip numbers already taken.
for number in $(seq 100 999); do
    [ -e "/tmp/.X$number-lock" ] && continue
    Xvfb ":$number" -screen 0 "${screen_size}x24" -nolisten tcp -noreset 2>"$folder/xvfb.log" &
    server=$!
    for _ in $(seq 100); do
        kill -0 "$server" 2>/dev/null || break
        # Ours only when the display's lock names our server: a parallel run may have won the number.
        if [ "$({ tr -d ' \n' < "/tmp/.X$number-lock"; } 2>/dev/null)" = "$server" ] &&
            DISPLAY=":$number" xprop -root >/dev/null 2>&1; then
            break 2
        fi
        sleep 0.05
    done
    kill "$server" 2>/dev/null; wait "$server" 2>/dev/null
    server=""
done
[ -n "$server" ] || { cat "$folder/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }

export DISPLAY=":$number"

# A desktop's window manager has made these atoms; a bare Xvfb lacks them, and the framework's
# windows would hit X errors outside a standalone program.
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
            _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
    xprop -root -f "OSMIRA_$atom" 32a -set "OSMIRA_$atom" "$atom"
done

if [ -n "$window_manager" ]; then
    # Its own home, so no user's configuration changes how it places windows.
    HOME="$folder" openbox --sm-disable >"$folder/openbox.log" 2>&1 &
    manager=$!
    # It manages the screen once it has named itself on the root window.
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        kill -0 "$manager" 2>/dev/null || { cat "$folder/openbox.log" >&2; echo "openbox did not start" >&2; exit 1; }
        sleep 0.05
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || { echo "openbox never took the screen" >&2; exit 1; }
fi

"$@"
