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
scratch="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT
trap "exit 130" INT TERM HUP

mkdir -m 700 -p "$scratch/home" "$scratch/runtime"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
export GDK_BACKEND=x11 NO_AT_BRIDGE=1
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER

# Big enough that the in-process tests find as much room at GDK_SCALE=2 as at scale 1.
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$scratch/display" \
    >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
    [[ -s "$scratch/display" ]] && break
    sleep 0.1
done
display="$(cat "$scratch/display")"
[[ -n "$display" ]] || { echo "Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1; }
export DISPLAY=":$display"
openbox >"$scratch/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
    sleep 0.1
done

cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300

# The Debian package, built from a clean folder: the validators of the package, its desktop
# entry and its metadata, the files it installs, and the unpacked program in a session of its own.
"$root/scripts/check-package.sh" "$build"

# The program and its unit and in-process GUI tests again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own, on the same display; any report
# fails the run. It also builds and briefly runs the data file fuzzer.
"$root/scripts/sanitize.sh" "$root/build-sanitize"
