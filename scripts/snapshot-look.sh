#!/usr/bin/env bash
# Renders the editor's toolkit look to PNG at scale 0.5 and 1.0 with the build's own image archive
# and factory patches: the standalone settings dialog with each audio device type (and none open),
# an editor alert and the no-audio-output notice, MIDI learn, the effect slots, the layer browser's
# rows, the layers section and one widget of each kind: build/<preset>/snapshots/look/*.png.
# When jackd is installed a private JACK server on the dummy driver runs meanwhile, so the dialog
# lists JACK's devices too (it is named apart from any server of the user). Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${OSMIRA_PRESET:-release}"
build="build/$preset"

cmake --build "$build" --target osmira-look-pictures osmira_factory_archive osmira_factory_init_patch osmira_factory_collection

jack_pid=""
if command -v jackd > /dev/null; then
    export JACK_DEFAULT_SERVER="osmira-look-$$"
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > /dev/null 2>&1 &
    jack_pid=$!
    trap '[ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null || true' EXIT
    # jack_wait is in jackd2's tools; without it the server gets a moment to start.
    if command -v jack_wait > /dev/null; then jack_wait -w -t 5 > /dev/null 2>&1 || true; else sleep 2; fi
fi

"$build/tools/osmira-look-pictures" "$build/share/Halvane/Osmira/data.cpt5" "$build/snapshots/look"
