#!/usr/bin/env bash
# Runs Osmira in Ardour 7 (Debian's "ardour" package) as a new user would have it: installs it
# with scripts/install.sh into a fresh home, indexes both plug-ins with Ardour's own scanners,
# then for the VST3 and the VST2 (Ardour's "LXVST"):
#   - renders a held C3 and a short phrase through Ardour's Lua session tool (ardour7-lua) and
#     measures the held note's pitch and the longest run of exact zeros while notes sound;
#   - records automation of layer A's and layer B's cutoff (parameters far past Ardour's default
#     limit of 512 automatable ones, which the check raises as the README tells players to) and
#     measures how each step of it brightens a held note;
#   - saves the session, reopens it in a new process and checks that the parameters set before
#     saving come back and that the held note sounds the same; counts the parameters the saved
#     session marks "NotAutomatable" and the automation Ardour ignores on reopening (none of either);
#   - opens the session in the Ardour GUI on a private virtual display, opens Osmira's editor and
#     its patch browser and takes screenshots (look at them: artwork and the Factory collection).
#
# Usage: tests/hosting/ardour/ardour-check.sh [BUILD_DIR] [OUT_DIR]
#   BUILD_DIR defaults to build/release (built already: the install uses --no-build);
#   OUT_DIR (default: a new temporary folder) receives the renders, figures and screenshots.
#   OSMIRA_ARDOUR_GUI=0 leaves out the GUI part.
# Exits 77 (skipped) when Ardour is not installed; 1 when a check fails.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../../.." && pwd)"
build_dir="$(cd "${1:-$repo/build/release}" 2>/dev/null && pwd)" || { echo "no build folder ${1:-build/release}"; exit 1; }
out="${2:-$(mktemp -d /tmp/osmira-ardour-XXXXXX)}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

if ! command -v ardour7-lua >/dev/null; then
    echo "Ardour 7 is not installed (apt-get install ardour): skipped"
    exit 77
fi
gui="${OSMIRA_ARDOUR_GUI:-1}"
for tool in Xvfb xdotool import; do
    if [ "$gui" = 1 ] && ! command -v "$tool" >/dev/null; then
        echo "$tool is missing (apt-get install xvfb xdotool imagemagick): the GUI part is left out"
        gui=0
    fi
done

# A player's fresh home: nothing of Osmira or Ardour in it, no test override.
home="$(mktemp -d /tmp/osmira-ardour-home-XXXXXX)"
export HOME="$home"
unset OSMIRA_HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_DOCUMENTS_DIR
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

echo "== installing into the fresh home $home"
bash "$repo/scripts/install.sh" --no-build --build-dir "$build_dir" || { echo "the install failed"; exit 1; }

# Ardour's own settings for this home: the VST2 folder in its "Linux VST2 Path" (it does not look
# in ~/.vst by default), every parameter automatable ("Limit automatable parameters per plugin",
# 512 by default, above the instrument's 2418), the dummy audio backend started without asking, no
# first-run wizard.
ardour_config="$home/.config/ardour7"
mkdir -p "$ardour_config/scripts" "$ardour_config/export"
touch "$ardour_config/.a7"
cat >"$ardour_config/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="plugin-path-lxvst" value="$home/.vst"/>
    <Option name="limit-n-automatables" value="4096"/>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF
cp "$here/osmira_check_notes.lua" "$ardour_config/scripts/"
cp "$here/osmira-check-float.preset" "$ardour_config/export/"

echo "== indexing with Ardour's scanners"
# Ardour keeps a cache entry only while it is newer than the plug-in, comparing its whole-second time
# with the plug-in's exact one: a scan in the second of the install would count as stale at once.
sleep 1.1
scanners=/usr/lib/ardour7
LD_LIBRARY_PATH=$scanners "$scanners/ardour-vst3-scanner" -f "$home/.vst3/Osmira.vst3" >"$out/scan-vst3.log" 2>&1 || fail "the VST3 scanner"
LD_LIBRARY_PATH=$scanners "$scanners/ardour-vst-scanner" -f "$home/.vst/Osmira.so" >"$out/scan-vst2.log" 2>&1 || fail "the VST2 scanner"
grep -h "Found Plugin" "$out"/scan-*.log

summary="$out/summary.txt"
: >"$summary"
measure() {
    local what="$1"
    shift
    python3 "$here/analyze.py" "$@" >>"$summary" 2>&1 || fail "$what"
}
# Runs render.lua or reopen.lua for a format. Debian's Ardour 7.3 Lua tool corrupts its own heap
# now and then, with any plug-in or none (even a script that only makes a session with Ardour's
# own synth and saves it aborts in about one run of ten), so a run that does not get to its last
# line is tried again, twice at most, after the given clean-up command; retries are counted.
# It also hangs now and then in its own clean-up after the script's last line (waiting on a lock
# inside free() while it drops its export manager): a run that wrote its last line gets 30 s more
# to exit and is then ended; those runs are counted too.
lua_retries=0
lua_hangs=0
run_lua() {
    local step="$1" format="$2"
    shift 2
    local log="$out/$step-$format.log" marker="^rendered and saved"
    [ "$step" = reopen ] && marker="^reopened"
    for attempt in 1 2 3; do
        "$@"
        timeout 600 ardour7-lua "$here/$step.lua" "$out/session-$format" "osmira-$format" "$format" "$out" "$here" >"$log" 2>&1 &
        local pid=$! since_last_line=0
        while kill -0 "$pid" 2>/dev/null; do
            if grep -qs "$marker" "$log" && [ $((since_last_line += 1)) -gt 30 ]; then
                kill "$pid"
                lua_hangs=$((lua_hangs + 1))
                break
            fi
            sleep 1
        done
        wait "$pid"
        grep -q "$marker" "$log" && return 0
        echo "   the Lua tool stopped before the end of $step.lua (attempt $attempt): $(grep -aE 'Error|fault|free\(\)|malloc' "$log" | tail -1)"
        lua_retries=$((lua_retries + 1))
    done
    return 1
}

for format in VST3 LXVST; do
    session="$out/session-$format"
    echo "== $format: render, save, reopen"
    if ! run_lua render "$format" rm -rf "$session"; then
        fail "$format render (see $out/render-$format.log)"
        continue
    fi
    if ! run_lua reopen "$format" true; then
        fail "$format reopen (see $out/reopen-$format.log)"
        continue
    fi
    echo "## $format" >>"$summary"
    # The note player holds the C3 from 0.25 s to 2.75 s; in the phrase's export (from 3.25 s) its
    # notes are held from 0.25 s to 2.25 s and its chord from 2.5 s to 3.5 s.
    measure "$format held C3" held "$out/$format-held.wav" 0.25:2.75
    measure "$format phrase" phrase "$out/$format-phrase.wav" 0.25:2.25 2.5:3.5
    measure "$format parameters after reopening" params "$out/$format-params.txt" "$out/$format-params-reopened.txt"
    measure "$format sound after reopening" same "$out/$format-held.wav" "$out/$format-held-reopened.wav"
    # The automated notes (from 8 s; the export starts at 7.75 s), C3 in layer A and F#4 in layer B:
    # both cutoffs closed, then layer A's open (from 9.5 s), then layer B's too (from 11 s).
    measure "$format automation" automation "$out/$format-automation.wav" 0.75:1.65 1.95:3.15 3.45:4.65
    measure "$format automation after reopening" automation "$out/$format-automation-reopened.wav" 0.75:1.65 1.95:3.15 3.45:4.65
    measure "$format parameters the session can automate" flags "$session/osmira-$format.ardour"
    ignored=$(grep -c 'Ignored automation data' "$out/reopen-$format.log")
    echo "ignored_automation_lines_on_reopening $ignored" >>"$summary"
    [ "$ignored" -eq 0 ] || fail "$format: Ardour ignored automation of $ignored parameters on reopening"
done

if [ "$gui" = 1 ]; then
    bash "$here/gui-check.sh" "$out" || fail "the GUI part (see the screenshots in $out)"
fi

echo "Lua tool runs repeated after it crashed: $lua_retries" >>"$summary"
echo "Lua tool runs ended after hanging past their last line: $lua_hangs" >>"$summary"
cat "$summary"
echo "== figures in $summary, renders and screenshots in $out"
if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
chmod -R u+w "$home" # the factory data was installed read-only
rm -rf "$home"
