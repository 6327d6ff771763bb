#!/usr/bin/env bash
# Builds and runs the tests, in stages:
#   format    the source layout check;
#   release   a Release build: unit, golden-render, factory-bank, editor and format
#             tests (those that open windows on virtual X displays of their own,
#             through tests/support/run-on-own-display.sh);
#   sanitize  a clang build with AddressSanitizer and UndefinedBehaviorSanitizer:
#             the whole suite again;
#   fuzz      each fuzzer for a minute, in that sanitized build;
#   tsan      a ThreadSanitizer build: the thread stress test and the notifier tests.
#
#   ./test.sh [STAGE...]    the named stages, in the order given; all of them without one
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
stages=("$@")
if [ ${#stages[@]} -eq 0 ]; then
    stages=(format release sanitize fuzz tsan)
fi
for stage in "${stages[@]}"; do
    case "$stage" in
        format | release | sanitize | fuzz | tsan) ;;
        *)
            sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//' >&2
            exit 2
            ;;
    esac
done

"$here/setup.sh" --packages

jobs=$(nproc)
section() { printf '\n== %s (%s)\n' "$1" "$(date +%H:%M:%S)"; }

# The sanitized stages run with these, as the fuzzers and the thread tests did
# when they ran after the sanitized suite.
sanitizer_environment() {
    export ASAN_OPTIONS=detect_leaks=1
    export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp"
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export KIV_VALIDATION_BLOCKS=3000
}

sanitized="$here/build/sanitize"
configure_sanitized() {
    cmake -G Ninja -S "$here" -B "$sanitized" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE=-O1 -DCMAKE_CXX_FLAGS_RELEASE=-O1 \
        -DKIV_SANITIZE=address,undefined -DKIV_FUZZ=ON -DKIV_BUILD_BENCH=OFF
}

stage_format() {
    section "Source layout"
    "$here/tools/check-format.sh"
}

stage_release() {
    section "Release build and tests"
    local release="$here/build/test"
    cmake -G Ninja -S "$here" -B "$release" -DCMAKE_BUILD_TYPE=Release -DKIV_BUILD_BENCH=OFF
    cmake --build "$release"
    ctest --test-dir "$release" --output-on-failure -j "$jobs"
}

stage_sanitize() {
    section "AddressSanitizer and UndefinedBehaviorSanitizer"
    configure_sanitized
    cmake --build "$sanitized"
    sanitizer_environment
    ctest --test-dir "$sanitized" --output-on-failure -j "$jobs"
}

stage_fuzz() {
    section "Fuzzers"
    configure_sanitized
    sanitizer_environment
    "$here/tests/fuzz/run-fuzzers.sh" "$sanitized" 60
}

stage_tsan() {
    section "ThreadSanitizer"
    local threaded="$here/build/tsan"
    cmake -G Ninja -S "$here" -B "$threaded" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 \
        -DKIV_SANITIZE=thread -DKIV_BUILD_BENCH=OFF
    cmake --build "$threaded" --target kiv_thread_tests
    sanitizer_environment
    TSAN_OPTIONS=halt_on_error=1 "$threaded/tests/kiv_thread_tests"
}

for stage in "${stages[@]}"; do
    "stage_$stage"
done

section "All tests passed"
