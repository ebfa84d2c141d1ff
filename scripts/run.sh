#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts Norvale.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DNORVALE_BUILD_TESTS=OFF
cmake --build "$root/build-release" -j "$(nproc)" --target norvale
exec "$root/build-release/norvale"
