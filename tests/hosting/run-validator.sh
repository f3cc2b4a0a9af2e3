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
    exit 77
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export OSMIRA_HOME="$home"

start=$(date +%s)
"${prefix[@]}" "$@"
status=$?
echo "exit code $status after $(( $(date +%s) - start )) s"
exit $status
