#!/usr/bin/env bash
# The GUI part of ardour-check.sh: opens each session ardour-check.sh rendered in the Ardour GUI
# on a private virtual display, opens Osmira's editor from the mixer strip, then its patch
# browser, and writes screenshots to OUT_DIR (editor-FORMAT.png, browser-FORMAT.png). It fails
# when the editor window does not open or shows no artwork (a nearly black picture); whether the
# browser lists the Factory collection is for a person to see on browser-FORMAT.png. With the
# first format it also saves a patch through the browser on the fresh install and checks the file.
#
# Usage: gui-check.sh OUT_DIR   (HOME is the fresh home ardour-check.sh prepared; OSMIRA_GUI_FORMATS
# chooses the formats, default "VST3 LXVST")
# The clicks are placed for Ardour 7.3 with its default layout on a 1920x1080 screen.
set -uo pipefail

out="$1"
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

display=90
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
ardour_pid=""
cleanup() {
    [ -n "$ardour_pid" ] && kill "$ardour_pid" 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
export DISPLAY=":$display"

# Waits up to $2 seconds for a window whose name matches $1; prints its id.
wait_for_window() {
    local id=""
    for _ in $(seq 1 "$2"); do
        id="$(xdotool search --name "$1" 2>/dev/null | tail -1)"
        [ -n "$id" ] && break
        sleep 1
    done
    echo "$id"
}

# Takes a screenshot for whoever reads the failure, records it and stops this Ardour.
give_up() {
    import -window root "$out/$2"
    fail "$1 (see $2)"
    kill "$ardour_pid"
    wait "$ardour_pid" 2>/dev/null
    ardour_pid=""
}

# Clicks at x, y inside a window (no window manager: windows sit where they were placed).
click_in() {
    local window="$1" x="$2" y="$3" count="${4:-1}"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + x)) $((Y + y)) click --repeat "$count" --delay 80 1
}

formats="${OSMIRA_GUI_FORMATS:-VST3 LXVST}"
for format in $formats; do
    session="$out/session-$format/osmira-$format.ardour"
    [ -f "$session" ] || { fail "$format: no session to open"; continue; }
    echo "== $format: the editor in the Ardour GUI"
    ardour "$session" >"$out/gui-$format.log" 2>&1 &
    ardour_pid=$!

    main="$(wait_for_window "osmira-$format - Ardour" 120)"
    [ -n "$main" ] || { give_up "$format: Ardour's window did not open" "gui-start-$format.png"; continue; }
    sleep 5
    eval "$(xdotool getwindowgeometry --shell "$main")"
    click_in "$main" $((WIDTH - 21)) 72          # "Mix": the mixer window
    sleep 4
    click_in "$main" 330 208 2                   # the strip's "Osmira" processor, double-clicked
    editor="$(wait_for_window "Osmira: Osmira \\(by Halvane\\)" 60)"
    [ -n "$editor" ] || { give_up "$format: the editor did not open" "mixer-$format.png"; continue; }
    sleep 6
    import -window root "$out/editor-$format.png"
    eval "$(xdotool getwindowgeometry --shell "$editor")"
    # The editor's own area, below Ardour's plug-in toolbar: artwork is far from black.
    brightness="$(convert "$out/editor-$format.png" -crop "$((WIDTH))x$((HEIGHT - 40))+$X+$((Y + 40))" -colorspace Gray -format "%[fx:mean]" info:)"
    echo "$format editor: window $(xdotool getwindowname "$editor"), ${WIDTH}x${HEIGHT}, mean brightness $brightness"
    awk -v b="$brightness" 'BEGIN { exit !(b > 0.08) }' || fail "$format: the editor looks black (mean brightness $brightness)"

    click_in "$editor" 439 51                    # the header's browser button
    sleep 4
    import -window root "$out/browser-$format.png"
    echo "$format: screenshots editor-$format.png and browser-$format.png"

    # The first format saves a patch as a player would on a fresh install: the header's Save,
    # a name, the browser's Save, then the file chooser's Save; the user patch folder does not
    # exist before.
    if [ "$format" = "${formats%% *}" ]; then
        user_patches="$HOME/Documents/Halvane/Osmira/User Patches"
        [ -e "$user_patches" ] && fail "the user patch folder exists before the first save"
        click_in "$editor" 872 51                # the header's Save
        sleep 3
        click_in "$editor" 1077 336              # the name field
        xdotool type --delay 60 "First Save"
        click_in "$editor" 1171 695              # the browser's Save
        sleep 4
        import -window root "$out/save-chooser-$format.png"
        click_in "$editor" 1204 766              # the file chooser's Save
        sleep 4
        import -window root "$out/saved-$format.png"
        if [ -f "$user_patches/First Save.xml" ]; then
            echo "$format: the first save wrote $user_patches/First Save.xml (screenshot saved-$format.png)"
        else
            fail "$format: the first save wrote nothing (see save-chooser-$format.png, saved-$format.png)"
        fi
    fi

    kill "$ardour_pid"
    wait "$ardour_pid" 2>/dev/null
    ardour_pid=""
done

exit $((failures > 0))
