#!/usr/bin/env bash
# Starts the real program with one note in a private X session, then puts a conflict copy of
# MEGABYTES that cannot be read (a header and one enormous line) beside the data file, and types
# three times into the note, each followed by its autosave. Reports the CPU time the copy's
# arrival cost, the CPU time of the three autosaves after it, and the peak memory (VmHWM).
#   bench/big_copy.sh BUILD_DIR [MEGABYTES]
set -euo pipefail
build="$(cd "${1:?usage: big_copy.sh BUILD_DIR [MEGABYTES]}" && pwd)"
megabytes="${2:-100}"

source "$(dirname "$0")/../scripts/private-session.sh"
start_private_session 1280x800

dir="$XDG_DATA_HOME/BrightfoldNorvale/15"
mkdir -p -m 700 "$dir"
printf '1\r\n0\r\nDejaVu Sans,10,0,0,0,0\r\n0,0,0\r\n100,100,240,160\r\n255,255,192\r\n230,230,167\r\n0\r\n1\r\nDejaVu Sans,10,0,0,0,0\r\n0,0,0\r\n1\r\na\r\n' >"$dir/norvale.bin"
"$build/norvale" 2>"$scratch/err" &
pid=$!
pids+=($pid)
until note=$(xdotool search --onlyvisible --pid $pid --name '^Norvale$' 2>/dev/null | head -1) &&
    [[ -n $note ]]; do
    sleep 0.1
done
# CPU ticks (user and system) of the program so far.
ticks() { awk '{print $14 + $15}' /proc/$pid/stat; }
settle() { sleep 3; }
settle
before=$(ticks)
{
    printf '1\r\n0\r\nDejaVu Sans,10,0,0,0,0\r\n0,0,0\r\n'
    head -c $((megabytes * 1048576)) /dev/zero | tr '\0' x
} >"$dir/.incoming"
mv "$dir/.incoming" "$dir/norvale.sync-conflict-20261218-101500-ABCDEF7.bin"
settle
arrived=$(ticks)
for i in 1 2 3; do
    xdotool windowactivate --sync "$note" type "x$i"
    settle
done
saved=$(ticks)
hz=$(getconf CLK_TCK)
echo "the copy's arrival: $(awk "BEGIN {printf \"%.2f\", ($arrived - $before) / $hz}") s of CPU"
echo "three autosaves after it: $(awk "BEGIN {printf \"%.2f\", ($saved - $arrived) / $hz}") s of CPU"
echo "peak memory: $(($(awk '/VmHWM/ {print $2}' /proc/$pid/status) / 1024)) MB"
