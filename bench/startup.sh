#!/usr/bin/env bash
# Norvale's start-up side by side with the floor program (N borderless frames with one
# multi-line text control each, nothing else), in one private X session: Xvfb 1280x800,
# openbox and trayer. Builds nothing.
#
#   bench/startup.sh [-r RUNS] [-n "1 50 300"] [-b] [-c] [-w K] [BUILD_DIR [NORVALE...]]
#
# BUILD_DIR (default: build/ of this checkout) holds norvale and bench/floor_notes,
# bench/bench_datafile and bench/startup_watch. Further NORVALE binaries (another build) are
# measured in the same runs, each in a column group of its own. Every program runs RUNS times
# per note count (default 5), in turns, after one warm-up run of each; a round runs every
# program once, and every other round runs them in the reverse order. The table shows medians:
# time from process start until all notes are mapped, until it is idle after its first paint,
# its CPU time until then, its resident memory one second later and the part of it that is its
# own (USS). Ratios to the floor last: the median of the rounds' ratios, since each round runs
# the programs one right after the other. Wall times swing widely on a busy machine.
# -c counts instead, once per program and note count: the instructions until the program is
# idle (callgrind, dumped at idle) and its USS (the median of RUNS runs without valgrind); the
# figures a busy machine does not change.
# -b starts a session bus first, as every desktop session has one. Without it GLib looks for a
# bus through dbus-launch at each Norvale start (where dbus-launch is installed).
# -w K also measures the floor with K plain self-drawn child windows in every frame
# (floor_notes N K), right after the floor: what K windows of a note's own cost when they do
# next to nothing.
set -euo pipefail

runs=5
counts="1 50 300"
bus=0
count_instructions=0
children=0
while getopts "r:n:bcw:h" option; do
    case "$option" in
    r) runs="$OPTARG" ;;
    n) counts="$OPTARG" ;;
    b) bus=1 ;;
    c) count_instructions=1 ;;
    w) children="$OPTARG" ;;
    *) sed -n '2,24p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
[[ $# -gt 0 ]] && shift
programs=("$build/norvale" "$@")
floor="$build/bench/floor_notes"
datafile="$build/bench/bench_datafile"
watch="$build/bench/startup_watch"
for binary in "${programs[@]}" "$floor" "$datafile" "$watch"; do
    [[ -x "$binary" ]] || { echo "missing $binary: build it first" >&2; exit 2; }
done

source "$root/scripts/private-session.sh"
start_private_session 1280x800
if ((bus)); then
    dbus-daemon --session --nofork --print-address=3 3>"$scratch/bus" 2>"$scratch/bus.log" &
    pids+=($!)
    for _ in $(seq 100); do
        [[ -s "$scratch/bus" ]] && break
        sleep 0.1
    done
    [[ -s "$scratch/bus" ]] || { echo "the session bus did not start" >&2; exit 1; }
    DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$scratch/bus")"
    export DBUS_SESSION_BUS_ADDRESS
fi
# trayer now and then never maps its panel when the machine is busy; a second start works.
for _ in 1 2 3 4; do
    trayer --edge bottom --align right --widthtype request >"$scratch/trayer.log" 2>&1 &
    tray=$!
    for _ in $(seq 40); do
        xdotool search --all --onlyvisible --pid "$tray" --name '^panel$' >/dev/null 2>&1 && break 2
        sleep 0.1
    done
    kill "$tray" 2>/dev/null || true
    wait "$tray" 2>/dev/null || true
done
pids+=("$tray")

# Each Norvale run starts from its own copy of the data file: the program saves at exit.
data="$XDG_DATA_HOME/BrightfoldNorvale/15"
mkdir -p "$data"
for count in $counts; do
    "$datafile" "$count" "$scratch/notes-$count.bin"
done

# One run: prints "mapped idle cpu rss uss" (ms, ms, ms, KB, KB). Further arguments go to
# startup_watch before the program, and the program runs under the command in $under.
measure() {
    local program="$1" count="$2"
    shift 2
    if [[ "$program" == "$floor" ]]; then
        "$watch" "$@" "$count" ${under:-} "$floor" "$count"
    elif [[ "$program" == "$floor "* ]]; then
        "$watch" "$@" "$count" ${under:-} "$floor" "$count" "${program#"$floor "}"
    else
        cp "$scratch/notes-$count.bin" "$data/norvale.bin"
        rm -f "$data/norvale.bin.bak"
        "$watch" "$@" "$count" ${under:-} "$program"
    fi
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

all=("$floor")
((children)) && all+=("$floor $children")
all+=("${programs[@]}")
first="${counts%% *}"
for program in "${all[@]}"; do
    measure "$program" "$first" >/dev/null
done

if ((count_instructions)); then
    command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 2; }
    printf '%6s %4s %16s %10s %8s %8s\n' notes prog instructions "uss MB" instr uss
    for count in $counts; do
        for index in "${!all[@]}"; do
            out="$scratch/count-$count-$index"
            mkdir -p "$out"
            # USS from runs of their own (valgrind's own memory would count as the program's),
            # the median of RUNS: it moves by several megabytes from one run to the next.
            for ((run = 0; run < runs; ++run)); do
                measure "${all[$index]}" "$count" >>"$out/result" 2>"$out/log" ||
                    { cat "$out/log" >&2; exit 1; }
            done
            under="valgrind --tool=callgrind --callgrind-out-file=$out/callgrind.out" \
                measure "${all[$index]}" "$count" -i 'callgrind_control -d $PID >/dev/null' \
                >/dev/null 2>"$out/log" || { cat "$out/log" >&2; exit 1; }
            instructions=$(sed -n 's/^summary: //p' "$out"/callgrind.out.*1 | head -n 1)
            uss=$(cut -d' ' -f5 "$out/result" | median)
            ((index == 0)) && { floorInstructions=$instructions; floorUss=$uss; }
            awk -v n="$count" -v p="[$index]" -v i="$instructions" -v u="$uss" \
                -v fi="$floorInstructions" -v fu="$floorUss" \
                'BEGIN { printf "%6d %4s %16.0f %10.1f %7.2fx %7.2fx\n", n, p, i, u / 1024, i / fi, u / fu }'
        done
    done
    exit 0
fi

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $runs runs per cell, medians;" \
    "session bus: $( ((bus)) && echo yes || echo no)"
for count in $counts; do
    for ((run = 0; run < runs; ++run)); do
        # Every other round the other way round: the first program of a round may pay for what
        # the one before left behind (a busy X server, a cold cache).
        order=("${!all[@]}")
        ((run % 2)) && order=($(printf '%s\n' "${order[@]}" | tac))
        for index in "${order[@]}"; do
            measure "${all[$index]}" "$count" >>"$scratch/result-$count-$index"
        done
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

names=("floor")
((children)) && names+=("floor with $children windows a frame")
for program in "${programs[@]}"; do
    names+=("$(basename "$(dirname "$program")")/$(basename "$program")")
done
for index in "${!all[@]}"; do
    echo "[$index] ${names[$index]}: ${all[$index]}"
done
printf '\n%6s %4s %10s %10s %10s %10s %10s %8s %8s %8s %8s %8s\n' notes prog "mapped ms" \
    "idle ms" "cpu ms" "rss MB" "uss MB" "mapped" "idle" "cpu" "rss" "uss"
for count in $counts; do
    for index in "${!all[@]}"; do
        file="$scratch/result-$count-$index"
        for column in 1 2 3 4 5; do
            value[$column]="$(cut -d' ' -f"$column" "$file" | median)"
            # Each round runs every program once, one right after the other: the ratio of a
            # round cancels the drift of the machine's speed over the whole run.
            ratio[$column]="$(paste -d' ' <(cut -d' ' -f"$column" "$scratch/result-$count-0") \
                <(cut -d' ' -f"$column" "$file") | awk '{ print $2 / $1 }' | median)"
        done
        awk -v n="$count" -v p="[$index]" -v m="${value[1]}" -v i="${value[2]}" -v c="${value[3]}" \
            -v r="${value[4]}" -v u="${value[5]}" -v rm="${ratio[1]}" -v ri="${ratio[2]}" \
            -v rc="${ratio[3]}" -v rr="${ratio[4]}" -v ru="${ratio[5]}" \
            'BEGIN { printf "%6d %4s %10.0f %10.0f %10.0f %10.1f %10.1f %7.2fx %7.2fx %7.2fx %7.2fx %7.2fx\n",
                     n, p, m, i, c, r / 1024, u / 1024, rm, ri, rc, rr, ru }'
    done
done
