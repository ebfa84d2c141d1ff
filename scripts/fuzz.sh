#!/usr/bin/env bash
# Builds the data file reader's fuzz target with clang and runs it for a given time.
#   fuzz.sh SECONDS [BUILD_DIR]
# Findings are written to BUILD_DIR/findings; the corpus grows in BUILD_DIR/corpus.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:?usage: fuzz.sh SECONDS [BUILD_DIR]}"
build="${2:-$root/build-fuzz}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DNORVALE_FUZZ=ON -DNORVALE_E2E_TESTS=OFF
cmake --build "$build" --target data_file_fuzzer
mkdir -p "$build/corpus" "$build/findings"
"$build/tests/storage/data_file_fuzzer" -max_total_time="$seconds" \
    -artifact_prefix="$build/findings/" "$build/corpus"
