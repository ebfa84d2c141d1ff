#!/usr/bin/env bash
# Builds the program and its unit and in-process GUI tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own and runs those tests; any report
# fails the run. Then builds the data file fuzzer and runs it briefly, so that it keeps building.
#   sanitize.sh [BUILD_DIR]
# The GUI tests need a display with a window manager in $DISPLAY and a private HOME, as
# scripts/test.sh sets up before it calls this.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-sanitize}"

# Leak checking stays off: GTK, fontconfig and GLib keep caches until the process ends.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$flags" \
    -DNORVALE_E2E_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
# The fuzzer runs even when a test failed, so that its findings are not hidden behind them.
status=0
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 600 -L 'unit|gui') || status=1
"$root/scripts/fuzz.sh" 20 "$build-fuzz" || status=1
exit $status
