#!/usr/bin/env bash
# Measures what the standalone program costs while it stands still on the Init patch with its editor
# open: the message thread's share of one core and the memory the process holds, on a private virtual
# display (tests/standalone/run-with-display.sh) in a fresh home with only the given image archive.
# Usage: scripts/measure-standalone-load.sh <Osmira standalone binary> <data.cpt5> [seconds, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--on-display" ]; then
    [ $# -ge 2 ] || { echo "usage: $0 <standalone binary> <data.cpt5> [seconds]" >&2; exit 2; }
    exec bash tests/standalone/run-with-display.sh bash "$0" --on-display "$(realpath "$1")" "$(realpath "$2")" "${3:-20}"
fi

program="$2" archive="$3" seconds="$4"
home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$home"' EXIT
mkdir -p "$home/share/Halvane/Osmira"
cp "$archive" "$home/share/Halvane/Osmira/data.cpt5"

HOME="$home" OSMIRA_HOME="$home" "$program" >"$home/program.log" 2>&1 &
pid=$!

# The message thread is the process's first thread: its user and system ticks are fields 14 and 15.
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/task/$pid/stat"; }
resident() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }

# Wait for the window, then let the first paint and the start-up work settle.
for _ in $(seq 200); do
    xdotool search --pid "$pid" >/dev/null 2>&1 && break
    kill -0 "$pid" 2>/dev/null || { cat "$home/program.log" >&2; exit 1; }
    sleep 0.1
done
sleep 5

hz=$(getconf CLK_TCK)
start=$(ticks)
sleep "$seconds"
end=$(ticks)
echo "standalone, editor open, nothing moving: message thread $(awk -v t=$((end - start)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }') % of a core over ${seconds} s; resident $(resident) MB"
