#!/usr/bin/env bash
# Runs one plug-in validator with a private, temporary data folder for the plug-in and passes the
# validator's exit code on; with --xvfb first, under a virtual display (editor tests). Exits 77
# (skipped) when the validator is not there.
# Usage: run-validator.sh [--xvfb] VALIDATOR ARGS...
set -u

prefix=()
if [ "${1:-}" = "--xvfb" ]; then
    prefix=(xvfb-run -a)
    shift
fi

if [ ! -x "${1:-}" ]; then
    echo "validator not found: ${1:-} (the validators are expected in shared/tools/validators beside the clone)"
    # In CI they must be there: a missing validator is a failure, not a skip.
    [ -n "${CI:-}" ] && exit 1
    exit 77
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export OSMIRA_HOME="$home"

log="$home/validator.log"
run() {
    start=$(date +%s)
    "${prefix[@]}" "$@" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    echo "exit code $status after $(( $(date +%s) - start )) s"
}

run "$@"
# pluginval 1.0.3 (JUCE 7.0.5) can hang inside its own message-manager lock while it asks for a
# parameter's text; its watchdog then ends the run with "Timeout". That one case is run again once;
# every other failure stands.
if [ "$status" -ne 0 ] && [ -z "${OSMIRA_VALIDATOR_NO_RETRY:-}" ] && grep -v -- "--timeout-ms" "$log" | grep -qiE "timed out|timeout"; then
    echo "the validator timed out; running it once more"
    run "$@"
fi
exit $status
