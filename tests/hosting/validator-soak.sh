#!/usr/bin/env bash
# Runs pluginval many times with different random seeds on both plug-in formats and counts crashes
# (exit by a signal) and failures; two runs at a time. Not part of CTest: it takes hours.
# Usage: validator-soak.sh BUILD_DIR STRICTNESS RUNS [LOG_DIR]
#   e.g. tests/hosting/validator-soak.sh build/release 5 50
set -u
cd "$(dirname "$0")/../.."

build=${1:?build folder}
strictness=${2:?strictness level}
runs=${3:?runs per format}
logs=${4:-$(mktemp -d)}
validators=${OSMIRA_VALIDATORS_DIR:-../shared/tools/validators}
jobs=${OSMIRA_SOAK_JOBS:-2}
seed_base=${OSMIRA_SOAK_SEED_BASE:-$(( 0x1000 * strictness ))} # seeds are seed_base + 1 .. seed_base + RUNS
mkdir -p "$logs"
# The plug-ins lie in a folder named after the build's type (RelWithDebInfo in the sanitizer builds).
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"
artefacts="$build/Osmira_artefacts/${build_type:-Release}"

run_one() {
    local format=$1 seed=$2 plugin
    if [ "$format" = vst3 ]; then plugin=$artefacts/VST3/Osmira.vst3; else plugin=$artefacts/VST/Osmira.so; fi
    local log=$logs/$format-s$strictness-$seed.log
    bash tests/hosting/run-validator.sh --xvfb "$validators/pluginval" --strictness-level "$strictness" \
        --random-seed "$seed" --timeout-ms 600000 --validate "$plugin" > "$log" 2>&1
    echo "$format $seed $?" >> "$logs/results.txt"
}
export -f run_one
export build artefacts strictness logs validators
# Every hang counts here: no second run after a timeout.
export OSMIRA_VALIDATOR_NO_RETRY=1

for format in vst3 vst2; do
    for i in $(seq 1 "$runs"); do
        printf '%s 0x%x\n' "$format" $(( seed_base + i ))
    done
done | xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1"'

awk -v s="$strictness" '{ n[$1]++; if ($3 == 0) ok[$1]++; else if ($3 >= 128) crash[$1]++; else fail[$1]++ }
     END { for (f in n) printf "%s strictness %s: %d runs, %d passed, %d crashed, %d failed\n", f, s, n[f], ok[f], crash[f], fail[f] }' \
    "$logs/results.txt"
echo "logs: $logs"
