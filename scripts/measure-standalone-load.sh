#!/usr/bin/env bash
# Measures what the standalone program costs while it stands still on the Init patch with its editor
# open and audio running: the whole process's share of one core, every thread's share and wake-ups a
# second, and the memory the process holds. It runs on a private virtual display
# (tests/standalone/run-with-display.sh) in a fresh home with only the given image archive. Where
# jackd is installed, a private JACK server with its dummy driver (48 kHz, periods of 256) runs the
# audio, as a sound card would; without it the program runs without an audio device.
# Usage: scripts/measure-standalone-load.sh <Osmira standalone binary> <data.cpt5> [seconds, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--on-display" ]; then
    [ $# -ge 2 ] || { echo "usage: $0 <standalone binary> <data.cpt5> [seconds]" >&2; exit 2; }
    exec bash tests/standalone/run-with-display.sh bash "$0" --on-display "$(realpath "$1")" "$(realpath "$2")" "${3:-20}"
fi

program="$2" archive="$3" seconds="$4"
home=$(mktemp -d)
pid="" jack=""
trap 'kill $pid $jack 2>/dev/null; wait $pid $jack 2>/dev/null; rm -rf "$home"' EXIT
mkdir -p "$home/share/Halvane/Osmira"
cp "$archive" "$home/share/Halvane/Osmira/data.cpt5"

audio="no audio device"
if command -v jackd >/dev/null; then
    # A server of our own, so a running JACK session is never touched.
    export JACK_DEFAULT_SERVER="osmira-measure-$$" JACK_NO_AUDIO_RESERVATION=1
    jackd --no-realtime -d dummy -r 48000 -p 256 >"$home/jackd.log" 2>&1 &
    jack=$!
    for _ in $(seq 100); do
        jack_lsp >/dev/null 2>&1 && break
        sleep 0.1
    done
fi

HOME="$home" OSMIRA_HOME="$home" "$program" >"$home/program.log" 2>&1 &
pid=$!

# Wait for the window and the editor in it (its timers start the framework's timer thread), then let
# the first paint and the start-up work settle.
for _ in $(seq 600); do
    xdotool search --pid "$pid" >/dev/null 2>&1 && grep -qx "JUCE Timer" /proc/"$pid"/task/*/comm 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { cat "$home/program.log" >&2; exit 1; }
    sleep 0.1
done
sleep 5
[ -n "$jack" ] && jack_lsp 2>/dev/null | grep -q "^Osmira" && audio="JACK dummy driver, 48 kHz, periods of 256"

# Per thread: name, user + system ticks (fields 14 and 15 of stat; the name may hold spaces, so
# count from the end of its parentheses) and context switches (each one a wake-up of the thread).
snapshot() {
    for task in /proc/"$pid"/task/*; do
        local tid=${task##*/}
        local stat; stat=$(cat "$task/stat" 2>/dev/null) || continue
        local fields=(${stat##*) })
        local switches; switches=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status" 2>/dev/null)
        printf '%s\t%s\t%s\t%s\n' "$tid" "$(cat "$task/comm" 2>/dev/null)" $((fields[11] + fields[12])) "$switches"
    done
}
process_ticks() { local stat; stat=$(cat "/proc/$pid/stat"); local fields=(${stat##*) }); echo $((fields[11] + fields[12])); }
resident() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }

hz=$(getconf CLK_TCK)
before=$(snapshot) start=$(process_ticks)
sleep "$seconds"
after=$(snapshot) end=$(process_ticks)

echo "standalone at rest, editor open, nothing moving, $audio, over ${seconds} s:"
awk -v t=$((end - start)) -v hz="$hz" -v s="$seconds" -v rss="$(resident)" \
    'BEGIN { printf "  whole process  %6.2f %% of a core, resident %s MB\n", 100 * t / hz / s, rss }'
# Threads alive at both looks, busiest first; the message thread is the one whose id is the process's.
LC_ALL=C join -t $'\t' <(LC_ALL=C sort <<<"$before") <(LC_ALL=C sort <<<"$after") |
    awk -F'\t' -v hz="$hz" -v s="$seconds" -v main="$pid" '{
        name = ($1 == main) ? "message thread" : $2
        cpu = 100 * ($6 - $3) / hz / s
        printf "%f\t  %-15s%6.2f %% of a core, %6.0f wake-ups a second\n", cpu, name, cpu, ($7 - $4) / s
    }' | sort -t$'\t' -k1,1 -g -r | cut -f2- | head -n 20
