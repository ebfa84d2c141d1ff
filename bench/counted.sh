#!/usr/bin/env bash
# Instructions counted by callgrind in a private X session (Xvfb 1280x800, openbox), which a busy
# machine does not change as it changes wall times. Builds nothing.
#
#   bench/counted.sh [-k KEYS] [-n NOTES] [BUILD_DIR]
#
# Typing: instructions per key typed into a note of 1 KB and of 1 MB, Norvale against the floor
# (a bare frame and text control with the same colours, font and text), and into a note of 1 KB
# that is one of 40 and one of NOTES. Each types KEYS letters
# (default 40) at the start of the text, where a user lands after a start; the first key is
# counted apart from the rest, so a cost that only the first key after a load pays shows there.
# Saving: the save after a key typed into one note of 1 MB, and into one of 300 notes of 600
# bytes (gathering the notes, formatting the file, writing it).
# Hide All: turning it on and off again with NOTES notes (default 300), against the floor hiding
# and showing the same windows, each until every window is unmapped or mapped and the program
# is idle. Under valgrind a run of 300 notes takes several minutes.
# All Notes: opening the window and a key in its search field, with 300 notes of 600 bytes and
# with 40 of which the last holds 1 MB.
set -euo pipefail

keys=40
notes=300
while getopts "k:n:h" option; do
    case "$option" in
    k) keys="$OPTARG" ;;
    n) notes="$OPTARG" ;;
    *) sed -n '2,18p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
bench="$build/bench/type_bench"
saveBench="$build/bench/save_bench"
hideBench="$build/bench/hide_bench"
allNotesBench="$build/bench/all_notes_bench"
for binary in "$bench" "$saveBench" "$hideBench" "$allNotesBench"; do
    [[ -x "$binary" ]] || { echo "missing $binary: build it first" >&2; exit 2; }
done
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 2; }

source "$root/scripts/private-session.sh"
start_private_session 1280x800

# Instructions in one callgrind dump.
counted() { sed -n 's/^summary: //p' "$1"; }

# Runs a bench under callgrind in the folder OUT, where its dumps land:
#   under_callgrind OUT WHAT COMMAND...
under_callgrind() {
    local out="$1" what="$2"
    shift 2
    mkdir -p "$out"
    (cd "$out" && valgrind --tool=callgrind --instr-atstart=no "$@" \
        >/dev/null 2>"$out/valgrind.log") ||
        { echo "$what failed:" >&2; tail "$out/valgrind.log" >&2; exit 1; }
}

printf '%-8s %-8s %14s %14s %10s\n' text program "first key" "per key after" ratio
for bytes in 1000 1000000; do
    floorPerKey=""
    for program in floor norvale; do
        out="$scratch/$program-$bytes"
        flag=()
        [[ "$program" == floor ]] && flag=(-f)
        under_callgrind "$out" "$program $bytes" "$bench" "${flag[@]}" "$bytes" "$keys" 0
        first=$(counted "$out"/callgrind.out.*.1)
        rest=$(counted "$out"/callgrind.out.*.2)
        perKey=$((rest / (keys - 1)))
        [[ -z "$floorPerKey" ]] && floorPerKey=$perKey
        awk -v b="$bytes" -v p="$program" -v f="$first" -v k="$perKey" -v fl="$floorPerKey" \
            'BEGIN { printf "%-8s %-8s %14.0f %14.0f %9.2fx\n", b, p, f, k, k / fl }'
    done
done

# The same key where the note is one of 40 and one of NOTES: what every window of the others
# costs it.
for count in 40 "$notes"; do
    out="$scratch/norvale-among-$count"
    under_callgrind "$out" "norvale among $count" "$bench" 1000 "$keys" $((count - 1))
    first=$(counted "$out"/callgrind.out.*.1)
    rest=$(counted "$out"/callgrind.out.*.2)
    awk -v n="$count" -v f="$first" -v k=$((rest / (keys - 1))) -v fl="$floorPerKey" \
        'BEGIN { printf "%-8s %-8s %14.0f %14.0f %9.2fx\n", "1000", "of " n, f, k, k / fl }'
done

echo
printf '%-22s %14s\n' save instructions
for saved in "1 1000000" "300 600"; do
    out="$scratch/save-${saved// /-}"
    # shellcheck disable=SC2086 # two arguments
    under_callgrind "$out" "save of $saved" "$saveBench" $saved
    read -r count bytes <<<"$saved"
    printf '%-22s %14d\n' "$count x $bytes bytes" "$(counted "$out"/callgrind.out.*.1)"
done

echo
printf '%-8s %-8s %14s %14s %10s %10s\n' notes program hide "show again" hide show
for program in floor norvale; do
    out="$scratch/hide-$program"
    flag=()
    [[ "$program" == floor ]] && flag=(-f)
    under_callgrind "$out" "$program hiding" "$hideBench" "${flag[@]}" "$notes"
    hide=$(counted "$out"/callgrind.out.*.1)
    show=$(counted "$out"/callgrind.out.*.2)
    [[ "$program" == floor ]] && { floorHide=$hide; floorShow=$show; }
    awk -v n="$notes" -v p="$program" -v h="$hide" -v s="$show" -v fh="$floorHide" \
        -v fs="$floorShow" 'BEGIN { printf "%-8s %-8s %14.0f %14.0f %9.2fx %9.2fx\n", n, p, h, s, h / fh, s / fs }'
done

echo
printf '%-22s %14s %14s %14s\n' "All Notes" opening "first key" "per key after"
for shown in "300 600 0" "40 600 1000000"; do
    out="$scratch/all-notes-${shown// /-}"
    # shellcheck disable=SC2086 # three arguments
    under_callgrind "$out" "All Notes of $shown" "$allNotesBench" $shown
    read -r count _ last <<<"$shown"
    opening=$(counted "$out"/callgrind.out.*.1)
    first=$(counted "$out"/callgrind.out.*.2)
    rest=$(counted "$out"/callgrind.out.*.3)
    label="$count notes"
    [[ "$last" != 0 ]] && label="$count, one of $last B"
    printf '%-22s %14d %14d %14d\n' "$label" "$opening" "$first" $((rest / 3))
done
