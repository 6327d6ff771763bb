#!/usr/bin/env bash
# Builds the fuzz targets in the given build folder (clang, AddressSanitizer,
# UndefinedBehaviorSanitizer, libFuzzer) and runs each one for a bounded time
# from a scratch copy of its committed seed corpus, so the corpus in the tree
# never changes. Exits non-zero when any target crashes, leaks, times out, runs
# out of memory or prints a sanitizer report; the run's folder is then kept
# with each target's log and the inputs that failed.
#
#   tests/fuzz/run-fuzzers.sh BUILD_FOLDER [SECONDS_PER_TARGET]
#
# Environment (all optional):
#   KIV_FUZZ_SECONDS  seconds per target when not given as argument (60)
#   KIV_FUZZ_TARGETS  targets to run, space separated (all five)
#   KIV_FUZZ_RSS_MB   memory limit of a fuzzing process in MB (2048)
#   KIV_FUZZ_TIMEOUT  seconds one input may take before it counts as a hang (25)
#   KIV_FUZZ_JOBS     targets fuzzed at once (the number of processors)
#   KIV_FUZZ_KEEP     1 keeps the run's folder even when nothing was found
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$1
seconds=${2:-${KIV_FUZZ_SECONDS:-60}}
targets=${KIV_FUZZ_TARGETS:-state_information preset_file settings_file midi_dispatch tuning_file}
rss_mb=${KIV_FUZZ_RSS_MB:-2048}
timeout=${KIV_FUZZ_TIMEOUT:-25}
jobs=${KIV_FUZZ_JOBS:-$(nproc)}

case $seconds in
    '' | *[!0-9]*)
        echo "run-fuzzers: seconds per target must be a whole number, not '$seconds'" >&2
        exit 2
        ;;
esac

for tool in clang clang++ cmake ninja; do
    command -v "$tool" >/dev/null || {
        echo "run-fuzzers: $tool is missing (setup.sh --packages installs it)" >&2
        exit 2
    }
done

# A folder configured already (test.sh's sanitizer build) is used as it is.
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -G Ninja -S "$root" -B "$build" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKIV_SANITIZE=address,undefined -DKIV_FUZZ=ON -DKIV_BUILD_TESTS=ON -DKIV_BUILD_BENCH=OFF >/dev/null
fi
if ! cmake --build "$build" --target help | grep '^kiv_fuzzers:' >/dev/null; then
    echo "run-fuzzers: the build has no fuzz targets; tests/CMakeLists.txt must add tests/fuzz when KIV_FUZZ is on" >&2
    exit 2
fi
cmake --build "$build" --target kiv_fuzzers

run=$(mktemp -d "${TMPDIR:-/tmp}/kiv-fuzz-run.XXXXXX")
failed=()

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:handle_abort=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && command -v llvm-symbolizer >/dev/null; then
    export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
fi

# Fuzzes one target; prints its summary into its folder and leaves a mark there
# when it found something.
fuzz_target() {
    local target=$1 work=$run/$1 binary=$build/tests/fuzz/kiv_fuzz_$1 corpus=$here/corpus/$1
    mkdir -p "$work/corpus" "$work/artifacts" "$work/tmp"
    if [ ! -x "$binary" ] || [ ! -d "$corpus" ]; then
        echo "run-fuzzers: unknown target '$target'" >"$work/summary.txt"
        touch "$work/failed"
        return
    fi
    cp -R "$corpus/." "$work/corpus/"
    local dictionary=()
    [ -f "$here/dictionaries/$target.dict" ] && dictionary=(-dict="$here/dictionaries/$target.dict")

    local status=0
    # Each process's temporary HOME lands in tmp, so a crashed one leaves nothing behind in TMPDIR.
    (cd "$work" && TMPDIR="$work/tmp" "$binary" \
        -max_total_time="$seconds" -rss_limit_mb="$rss_mb" -timeout="$timeout" \
        -artifact_prefix="$work/artifacts/" -print_final_stats=1 "${dictionary[@]}" \
        "$work/corpus") >"$work/log.txt" 2>&1 || status=$?

    # The final statistics are missing when a finding ends the run; the last status line has them too.
    local last coverage runs speed found
    last=$(grep -E '^#[0-9]+[[:space:]]+(INITED|DONE|pulse|NEW|REDUCE)' "$work/log.txt" | tail -n 1 || true)
    coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' <<<"$last" || echo "no coverage line")
    runs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$work/log.txt" | grep -oE '[0-9]+$' ||
        grep -oE '^#[0-9]+' <<<"$last" | tr -d '#' || echo "?")
    speed=$(grep -oE 'stat::average_exec_per_sec: [0-9]+' "$work/log.txt" | grep -oE '[0-9]+$' ||
        grep -oE 'exec/s: [0-9]+' <<<"$last" | grep -oE '[0-9]+$' || echo "?")
    {
        echo "== $target: ${seconds}s"
        echo "   ${runs} executions, ${speed}/s, ${coverage}"
        found=$(find "$work/artifacts" -type f | sort)
        if [ "$status" -ne 0 ] || [ -n "$found" ] ||
            grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer)' \
                "$work/log.txt"; then
            touch "$work/failed"
            echo "   FAILED (exit status $status); log: $work/log.txt"
            grep -m 1 -B 1 -A 25 -E 'ERROR: |runtime error:' "$work/log.txt" | sed 's/^/   | /' || true
            [ -z "$found" ] || printf '   input: %s\n' $found
        fi
    } >"$work/summary.txt"
    rm -rf "$work/tmp"
}

# As many targets at once as there are processors, each fuzzing on one.
running=0
for target in $targets; do
    fuzz_target "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

for target in $targets; do
    cat "$run/$target/summary.txt"
    [ -e "$run/$target/failed" ] && failed+=("$target")
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "run-fuzzers: findings in ${failed[*]}; everything is kept in $run" >&2
    exit 1
fi
if [ "${KIV_FUZZ_KEEP:-0}" = 1 ]; then
    echo "run-fuzzers: nothing found; logs kept in $run"
else
    rm -rf "$run"
    echo "run-fuzzers: nothing found"
fi
