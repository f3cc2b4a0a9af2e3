#!/usr/bin/env bash
# Sets the built Osmira VST3 against amsynth's VST2 (a free virtual-analogue synth from Debian): the same
# 20-note chord through both, in one process, in turns, pinned to one core; prints both real-time
# factors and their ratio. Osmira plays Stack with both layers at polyphony 10 and its default sound;
# amsynth its default sound with its polyphony raised to 20 so it plays every note.
#
#   tools/bench/compare-with-peer.sh [BUILD_DIR] [-- extra osmira-peer-bench options]
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
[[ $# -gt 0 ]] && shift
[[ "${1:-}" == "--" ]] && shift
peer=/usr/lib/vst/amsynth_vst.so
core="${OSMIRA_BENCH_CORE:-2}"

if [[ ! -f "$peer" ]]; then
    sudo_cmd=""
    [[ "$(id -u)" -ne 0 ]] && sudo_cmd="sudo"
    $sudo_cmd apt-get install -y -qq amsynth
fi

# The peer bench hosts a second plug-in format and is left out of ordinary builds.
cmake "$build" -DOSMIRA_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target Osmira_VST3 osmira-peer-bench -j3
bundle="$build/Osmira_artefacts/Release/VST3/Osmira.vst3"
[[ -d "$bundle" ]] || bundle="$(find "$build" -name Osmira.vst3 -type d | head -n 1)"

# amsynth's plug-in plays every note (no voice limit: its cost doubles from 10 to 20 notes); its polyphony
# setting is written to a private configuration too, for versions that read it, so the user's stays as it is.
config_home="$(mktemp -d)"
trap 'rm -rf "$config_home"' EXIT
mkdir -p "$config_home/.config/amsynth" "$config_home/.local/share"
printf 'polyphony\t20\n' > "$config_home/.config/amsynth/config"

HOME="$config_home" XDG_CONFIG_HOME="$config_home/.config" XDG_DATA_HOME="$config_home/.local/share" taskset -c "$core" "$build/tools/osmira-peer-bench" --osmira "$bundle" --peer "$peer" "$@"
