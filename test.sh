#!/usr/bin/env bash
# Builds and runs every test:
#   1. the source layout check;
#   2. a Release build: unit, golden-render, factory-bank and format tests;
#   3. a clang build with AddressSanitizer and UndefinedBehaviorSanitizer: the
#      whole suite again, then each fuzzer for a minute;
#   4. a ThreadSanitizer build: the thread stress test and the notifier tests.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh" --packages

jobs=$(nproc)
section() { printf '\n== %s (%s)\n' "$1" "$(date +%H:%M:%S)"; }

section "Source layout"
"$here/tools/check-format.sh"

section "Release build and tests"
release="$here/build/test"
cmake -G Ninja -S "$here" -B "$release" -DCMAKE_BUILD_TYPE=Release -DKIV_BUILD_BENCH=OFF
cmake --build "$release"
ctest --test-dir "$release" --output-on-failure -j "$jobs"

section "AddressSanitizer and UndefinedBehaviorSanitizer"
sanitized="$here/build/sanitize"
cmake -G Ninja -S "$here" -B "$sanitized" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE=-O1 -DCMAKE_CXX_FLAGS_RELEASE=-O1 \
    -DKIV_SANITIZE=address,undefined -DKIV_FUZZ=ON -DKIV_BUILD_BENCH=OFF
cmake --build "$sanitized"
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export KIV_VALIDATION_BLOCKS=3000
ctest --test-dir "$sanitized" --output-on-failure -j "$jobs"

section "Fuzzers"
"$here/tests/fuzz/run-fuzzers.sh" "$sanitized" 60

section "ThreadSanitizer"
threaded="$here/build/tsan"
cmake -G Ninja -S "$here" -B "$threaded" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 \
    -DKIV_SANITIZE=thread -DKIV_BUILD_BENCH=OFF
cmake --build "$threaded" --target kiv_thread_tests
TSAN_OPTIONS=halt_on_error=1 "$threaded/tests/kiv_thread_tests"

section "All tests passed"
