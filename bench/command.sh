#!/usr/bin/env bash
# The cost of a command sent to the running Norvale (norvale --new-note TEXT), in a private X
# session with a session bus of its own: the instructions of the command's process
# (callgrind, from its first instruction to its end, the dynamic loader included), and, as a
# second table, wall times over RUNS commands: the command's process alone, and from the
# command's start until its note is mapped. Compare the count with the start-up of one note
# (bench/startup.sh -c -n 1). Builds nothing.
#
#   bench/command.sh [-r RUNS] [BUILD_DIR]
set -euo pipefail

runs=10
while getopts "r:h" option; do
    case "$option" in
    r) runs="$OPTARG" ;;
    *) sed -n '2,8p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
norvale="$build/norvale"
[[ -x "$norvale" ]] || { echo "missing $norvale: build it first" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 2; }

source "$root/scripts/private-session.sh"
start_private_session 1280x800
bus="$(dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$scratch/bus.pid")"
pids+=("$(cat "$scratch/bus.pid")")
export DBUS_SESSION_BUS_ADDRESS="$bus"

"$norvale" >"$scratch/norvale.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    "$norvale" --list >/dev/null 2>&1 &&
        gdbus introspect --session --dest app.norvale.Norvale --object-path /app/norvale/Norvale \
            >/dev/null 2>&1 && break
    sleep 0.1
done

mapped() { xdotool search --onlyvisible --class norvale 2>/dev/null | wc -l; }
(cd "$scratch" && valgrind --tool=callgrind "$norvale" --new-note "counted" \
    >/dev/null 2>"$scratch/valgrind.log")
printf '%-34s %14s\n' command instructions
printf '%-34s %14s\n' "norvale --new-note TEXT" "$(sed -n 's/^summary: //p' "$scratch"/callgrind.out.*)"

echo
printf '%-34s %10s %10s\n' "wall time, median of $runs" process mapped
alone=()
shown=()
for i in $(seq "$runs"); do
    before=$(mapped)
    start=$(date +%s%N)
    "$norvale" --new-note "timed $i"
    ended=$(date +%s%N)
    while [[ $(mapped) -le $before ]]; do :; done
    seen=$(date +%s%N)
    alone+=($(((ended - start) / 1000)))
    shown+=($(((seen - start) / 1000)))
done
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
printf '%-34s %8s ms %8s ms\n' "norvale --new-note TEXT" \
    "$(awk -v us="$(median "${alone[@]}")" 'BEGIN { printf "%.1f", us / 1000 }')" \
    "$(awk -v us="$(median "${shown[@]}")" 'BEGIN { printf "%.1f", us / 1000 }')"
"$norvale" --quit
