#!/usr/bin/env bash
# Renders the whole editor to PNG at scale 0.5 and 1.0 in the normal and the extended layout (and the
# normal one again with layer B and the other pages shown), with the build's own image archive:
# build/<preset>/snapshots/editor-<layout>-<scale>.png; the patch browser's pages
# (browser-<page>-<scale>.png) over the factory patches; the layer browser open in the layers section
# (layer-browser-<scale>.png, and -layerb with layer B active); the cross-modulation section with a note playing: xmod-live-a.png,
# xmod-live-b.png, editor-extended-live.png.
# OSMIRA_PRESET selects the build (default release). Needs no display. The toolkit look (settings
# dialog, alerts, learn overlay, effect slots, layer rows, widgets) is drawn by scripts/snapshot-look.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${OSMIRA_PRESET:-release}"
build="build/$preset"

cmake --build "$build" --target osmira-editor-snapshot osmira-xmod-snapshot osmira_factory_archive \
    osmira_factory_init_patch osmira_factory_collection
"$build/tools/osmira-editor-snapshot" "$build/share/Halvane/Osmira/data.cpt5" "$build/snapshots"
"$build/tools/osmira-xmod-snapshot" "$build/share/Halvane/Osmira/data.cpt5" "$build/snapshots"
