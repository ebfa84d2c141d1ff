#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test in a private X session.
# Exits non-zero when anything fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-test"
"$root/scripts/install-deps.sh" --test
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"

# The in-process GUI tests share one private display with a window manager; the end-to-end
# tests start a display of their own each. Nothing may touch the user's own notes or desktop.
# The display is big enough that the in-process tests find as much room at GDK_SCALE=2 as at
# scale 1.
source "$root/scripts/private-session.sh"
start_private_session 2560x1600

cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300

# The Debian package, built from a clean folder: the validators of the package, its desktop
# entry and its metadata, the files it installs, and the unpacked program in a session of its own.
"$root/scripts/check-package.sh" "$build"

# The program and its unit and in-process GUI tests again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own, on the same display; any report
# fails the run. It also builds and briefly runs the data file fuzzer.
"$root/scripts/sanitize.sh" "$root/build-sanitize"
