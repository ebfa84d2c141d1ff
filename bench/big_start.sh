#!/usr/bin/env bash
# Starts the real program on a big data file in a private X session and reports
#  - how long its notes take to show and its peak memory (VmHWM) a moment after they did;
#  - how long a SIGTERM sent during the start takes to end it, and whether the data file was
#    left as it was.
#   bench/big_start.sh BUILD_DIR [MEGABYTES] [NOTES | line]
# The text (MEGABYTES in all, split over NOTES notes) is lines of 99 letters. With "line" the
# file is one line of MEGABYTES letters and nothing else, a file no notes can be read from.
set -euo pipefail
build="$(cd "${1:?usage: big_start.sh BUILD_DIR [MEGABYTES] [NOTES]}" && pwd)"
megabytes="${2:-200}"
notes="${3:-1}"

source "$(dirname "$0")/../scripts/private-session.sh"
start_private_session 1280x800

dir="$XDG_DATA_HOME/BrightfoldNorvale/15"
mkdir -p -m 700 "$dir"
data="$dir/norvale.bin"
line="$(printf 'x%.0s' $(seq 99))"
if [[ $notes == line ]]; then
    head -c $((megabytes * 1048576)) /dev/zero | tr '\0' x >"$data"
    notes=0
else
bytes=$((megabytes * 1048576 / notes / 100 * 100))
# awk writes the records: a shell loop would start two programs a note.
awk -v notes="$notes" -v bytes="$bytes" -v line="$line" 'BEGIN {
    printf "1\r\n0\r\nDejaVu Sans,10,0,0,0,0\r\n0,0,0\r\n"
    for (i = 0; i < notes; i++) {
        printf "%d,%d,240,160\r\n255,255,192\r\n230,230,167\r\n0\r\n1\r\n", 20 + i % 40 * 25, 20 + i % 25 * 25
        printf "DejaVu Sans,10,0,0,0,0\r\n0,0,0\r\n%d\r\n", bytes
        for (j = 0; j < bytes / 100; j++) print line
        printf "\r\n"
    }
}' >"$data"
fi
cp "$data" "$scratch/original"
echo "data file: $(du -m "$data" | cut -f1) MB, $notes note(s)"

now() { date +%s.%N; }
visible() { xdotool search --onlyvisible --pid "$1" --name '^Norvale$' 2>/dev/null | wc -l; }

# 1. A whole start.
start=$(now)
"$build/norvale" 2>"$scratch/err1" &
pid=$!
pids+=($pid)
# Norvale shows at most 2000 notes of a file; of a file without notes, it tells that it is
# damaged.
shows=$((notes < 2000 ? notes : 2000))
until [[ $(visible $pid) -ge $shows ]] && { ((notes > 0)) || [[ -s "$scratch/err1" ]]; }; do
    kill -0 $pid 2>/dev/null || { echo "norvale ended: $(cat "$scratch/err1")"; exit 1; }
    sleep 0.05
done
shown=$(now)
sleep 2
peak=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
echo "notes shown after $(awk "BEGIN {printf \"%.2f\", $shown - $start}") s; peak memory $((peak / 1024)) MB"
# A warning box may be open now, which holds off the toolkit's signal handling: kill outright.
kill -KILL $pid
wait $pid || true
sed 's/^/  stderr: /' "$scratch/err1"
cp "$scratch/original" "$data"
rm -f "$data.bak" "$data".whole-*

# 2. SIGTERM during the start: one second into it, and the moment it first handles SIGTERM
#    itself (SigCgt in /proc/PID/status).
catches_term() { (( 0x$(awk '/SigCgt/ {print $2}' /proc/$1/status 2>/dev/null || echo 0) >> 14 & 1 )); }
for when in "one second into the start" "once it handles SIGTERM"; do
    "$build/norvale" 2>"$scratch/err2" &
    pid=$!
    pids+=($pid)
    if [[ $when == one* ]]; then
        sleep 1
    else
        until catches_term $pid; do sleep 0.01; done
    fi
    sent=$(now)
    kill -TERM $pid
    while kill -0 $pid 2>/dev/null && [[ $(awk "BEGIN {print ($(now) - $sent < 60)}") == 1 ]]; do
        sleep 0.01
    done
    ended=$(now)
    if kill -0 $pid 2>/dev/null; then
        echo "SIGTERM $when: still running after 60 s"
        kill -9 $pid
    else
        echo "SIGTERM $when: ended after $(awk "BEGIN {printf \"%.2f\", $ended - $sent}") s"
    fi
    wait $pid || true
    sed 's/^/  stderr: /' "$scratch/err2"
    if cmp -s "$scratch/original" "$data" && [[ ! -e "$data.bak" ]]; then
        echo "  the data file is as it was"
    else
        echo "  the data file was rewritten"
    fi
    cp "$scratch/original" "$data"
    rm -f "$data.bak" "$data".whole-*
done
