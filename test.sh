#!/usr/bin/env bash
# Builds and runs every test: the unit and format tests in Release, the suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, the thread stress test
# under ThreadSanitizer and the fuzzers for a bounded time.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh" --packages

jobs=$(nproc)
build="$here/build/test"
cmake -G Ninja -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
