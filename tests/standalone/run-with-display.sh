#!/usr/bin/env bash
# Runs a command on a private virtual X display (Xvfb, 1920 x 1200) that ends with it.
# Listing tests needs no display.
# Needs xvfb and x11-utils.
set -uo pipefail

for argument in "$@"; do
    if [ "$argument" = "--gtest_list_tests" ]; then
        exec "$@"
    fi
done

folder=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$folder/display" 2>"$folder/xvfb.log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$folder"' EXIT

for _ in $(seq 200); do
    [ -s "$folder/display" ] && break
    kill -0 "$server" 2>/dev/null || { cat "$folder/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done

export DISPLAY=":$(head -n1 "$folder/display")"

# A desktop's window manager has made these atoms; a bare Xvfb lacks them, and the framework's
# windows would hit X errors outside a standalone program.
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
            _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
    xprop -root -f "OSMIRA_$atom" 32a -set "OSMIRA_$atom" "$atom"
done

"$@"
