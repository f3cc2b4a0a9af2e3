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
# pluginval 1.0.3 (JUCE 7.0.5) has a race in its own message-manager lock while it asks a VST3
# parameter for a text ("Automatable Parameters"): its threads then hang until its watchdog ends the
# run with a timeout, or glibc aborts on the lock's mutex ("___pthread_mutex_lock: Assertion").
# Those two endings only are run again, once; every other failure stands.
if [ "$status" -ne 0 ] && [ -z "${OSMIRA_VALIDATOR_NO_RETRY:-}" ] && grep -v -- "--timeout-ms" "$log" | grep -qiE "timed out|timeout|___pthread_mutex_lock: Assertion"; then
    echo "the validator hit its own lock race; running it once more"
    run "$@"
fi
exit $status
