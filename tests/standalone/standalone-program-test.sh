#!/usr/bin/env bash
# Runs the built standalone program as a user would on a fresh machine (empty home, its factory
# data beside it as the install lays it out), takes a screenshot of its first start, quits it with
# SIGTERM and checks the settings file it leaves.
# Arguments: the program, the build's factory data folder, a folder for the screenshot.
set -euo pipefail

program=$1
factory=$2
output=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
unset OSMIRA_HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_DOCUMENTS_DIR
mkdir -p "$HOME" "$work/prefix/bin" "$work/prefix/share/Halvane"
cp "$program" "$work/prefix/bin/Osmira"
cp -r "$factory" "$work/prefix/share/Halvane/Osmira"

fail() { echo "FAIL: $*" >&2; exit 1; }

"$work/prefix/bin/Osmira" >"$work/out.log" 2>&1 &
pid=$!

window=""
for _ in $(seq 200); do
    # awk reads to the end, so that the listing never dies of a closed pipe; a window that goes
    # while the tree is listed fails the listing: look again
    window=$(xwininfo -root -tree 2>/dev/null | awk '/"Osmira"/ && !found {print $1; found = 1}') || window=""
    if [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep "Map State: IsViewable" >/dev/null; then break; fi
    window=""
    kill -0 "$pid" 2>/dev/null || { cat "$work/out.log" >&2; fail "the program ended at start"; }
    sleep 0.05
done
[ -n "$window" ] || fail "no window titled Osmira appeared"
# A window manager, when one runs, has framed the window once it says how large the frame is.
if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
    for _ in $(seq 200); do
        xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q " = " && break
        sleep 0.05
    done
    xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q " = " || fail "the window manager never framed the window"
fi
sleep 1 # let it paint

geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width/ {w=$NF} /Height/ {h=$NF} END {print x, y, w, h}')
screen=$(xwininfo -root | awk '/Width/ {w=$NF} /Height/ {h=$NF} END {print w, h}')
echo "window at $geometry on a screen of $screen"
read -r x y w h <<<"$geometry"
read -r sw sh <<<"$screen"
[ $(( (x + w / 2) - sw / 2 )) -le 1 ] && [ $(( sw / 2 - (x + w / 2) )) -le 1 ] || fail "the window is not centred horizontally"
[ $(( (y + h / 2) - sh / 2 )) -le 1 ] && [ $(( sh / 2 - (y + h / 2) )) -le 1 ] || fail "the window is not centred vertically"
# The whole window, with any frame a window manager drew, lies on the screen.
read -r fl fr ft fb <<<"$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | awk -F' = ' '/ = / {gsub(",", ""); print $2}')"
fl=${fl:-0} fr=${fr:-0} ft=${ft:-0} fb=${fb:-0}
echo "frame: left $fl, right $fr, top $ft, bottom $fb"
[ $((x - fl)) -ge 0 ] && [ $((y - ft)) -ge 0 ] && [ $((x + w + fr)) -le "$sw" ] && [ $((y + h + fb)) -le "$sh" ] ||
    fail "the window with its frame does not fit the screen"

mkdir -p "$output"
import -window root "$output/standalone-first-start.png" && echo "screenshot: $output/standalone-first-start.png"

# The first listing stores the factory collection as soon as it has read it; the checks below need
# it listed before the quit.
data="$HOME/.config/Halvane/Osmira/Data"
init_patch="$work/prefix/share/Halvane/Osmira/Patches/Init.xml"
library_lists_init() {
    local library
    library=$(find "$data" -name 'PTB_md_lib.halvane' 2>/dev/null | head -n1)
    [ -n "$library" ] || return 1
    # The library is a zlib stream: behind a gzip header, gzip inflates it (and then misses its trailer).
    { printf '\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x00'; tail -c +3 "$library"; } | { gzip -dc 2>/dev/null || true; } \
        | grep -aq "$init_patch"
}
for _ in $(seq 1200); do
    library_lists_init && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/out.log" >&2; fail "the program ended before it listed its patches"; }
    sleep 0.05
done
library_lists_init || fail "the patch library never listed the Init patch beside the program"

started=$(date +%s%N)
kill -TERM "$pid"
code=0
wait "$pid" || code=$?
elapsed=$(( ($(date +%s%N) - started) / 1000000 ))
echo "quit took $elapsed ms, exit code $code"
[ "$code" = 0 ] || { cat "$work/out.log" >&2; fail "exit code $code"; }
[ "$elapsed" -lt 5000 ] || fail "quitting took $elapsed ms"

settings=$(find "$HOME" -name '*.settings')
[ "$settings" = "$HOME/.config/Halvane/Osmira/Osmira.settings" ] || fail "settings files: '$settings'"
for key in filterState audioSetup shouldMuteInput windowX windowY; do
    grep -q "name=\"$key\"" "$settings" || fail "no $key in the settings file"
done
grep -q 'name="shouldMuteInput" val="1"' "$settings" || fail "input not muted"
grep -Eq 'name="filterState" val="[0-9]+\.[^"]{100,}"' "$settings" || fail "no processor state"
grep -q 'name="windowX" val="'"$x"'"' "$settings" || fail "window position not stored"
head -c 5 "$settings" | grep -q '<?xml' || fail "the settings file is not XML"

# The factory data beside the program was found, and the quit kept the library: it lists the Init patch.
[ -n "$(find "$data" -name 'PTB_md_lib*')" ] || fail "no patch library was written"
library_lists_init || fail "the Init patch beside the program was not found"
echo "PASS"
