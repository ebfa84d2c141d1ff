#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test in a private X session.
#   test.sh [STAGE...]   stages: unit gui e2e package sanitize (all of them when none is named)
# Every named stage runs even when an earlier one failed, so that one failure hides no other;
# the summary at the end names each stage's outcome, and the exit status is non-zero when any
# stage failed.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-test"
all_stages=(unit gui e2e package sanitize)
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=("${all_stages[@]}")
for stage in "${stages[@]}"; do
    case " ${all_stages[*]} " in
    *" $stage "*) ;;
    *) echo "test.sh: no stage '$stage' (stages: ${all_stages[*]})" >&2; exit 2 ;;
    esac
done

set -e
"$root/scripts/install-deps.sh" --test
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
set +e

# The in-process GUI tests share one private display with a window manager; the end-to-end
# tests start a display of their own each. Nothing may touch the user's own notes or desktop.
# The display is big enough that the in-process tests find as much room at GDK_SCALE=2 as at
# scale 1.
source "$root/scripts/private-session.sh"
start_private_session 2560x1600

tests_labelled() {
    (cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 300 -L "$1")
}

run_stage() {
    case "$1" in
    unit | gui | e2e) tests_labelled "^$1\$" ;;
    # The Debian package, built from a clean folder: the validators of the package, its desktop
    # entry and its metadata, the files it installs, and the unpacked program in a session of
    # its own.
    package) "$root/scripts/check-package.sh" "$build" ;;
    # The program and its unit and in-process GUI tests again, built with AddressSanitizer and
    # UndefinedBehaviorSanitizer in a build folder of their own, on the same display; any
    # report fails the run. It also builds and briefly runs the data file fuzzer.
    sanitize) "$root/scripts/sanitize.sh" "$root/build-sanitize" ;;
    esac
}

failed=()
summary=()
for stage in "${stages[@]}"; do
    echo "=== stage $stage"
    started=$SECONDS
    if run_stage "$stage"; then
        summary+=("$stage: passed in $((SECONDS - started)) s")
    else
        summary+=("$stage: FAILED after $((SECONDS - started)) s")
        failed+=("$stage")
    fi
done

echo "=== summary"
printf '%s\n' "${summary[@]}"
[ ${#failed[@]} -eq 0 ]
