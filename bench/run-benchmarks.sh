#!/usr/bin/env bash
# Speed of the synthesizer, from a Release build folder:
#   bench/run-benchmarks.sh build/test [repeats]
# 1. real-time factors (12 voices at 48 and 96 kHz, the full load with both
#    chorus units and the arpeggiator), the cost of each added voice from
#    silence to 12, and the worst blocks of 64 samples, on every instruction
#    set this processor has; the AVX2 figures are the ones to compare across
#    machines;
# 2. instructions per rendered second under callgrind (the AVX2 code, which
#    valgrind runs), which stay the same on a busy machine where times do not;
# 3. the same held chords (1, 4, 8 and 12 notes, 48 and 96 kHz) through the
#    built plug-in and three peer synthesizers with their default patches in
#    the headless host, interleaved and repeated, in the processor time of the
#    rendering thread, with the ratios of the real-time factors. The peers are
#    Debian packages, installed here when missing.
# 4. the editor: painting the whole panel at scale 1 and 2 and the area a fader
#    drag repaints, building the preset menu and stepping to the next preset
#    over the factory presets, and the message thread's share of a core with
#    the editor open and nothing changing, on a virtual display.
# 5. the store, in a home on the disk: the first start, which writes the
#    factory bank out, and a corner drag's settings saves, with its longest step.
set -euo pipefail

build=$(cd "${1:?build folder}" && pwd)
repeats=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d -p /var/tmp) # on the disk: the store's saves wait for it
trap 'rm -rf "$home"' EXIT
export HOME="$home"
unset XDG_CONFIG_HOME
mkdir -p "$home/.local/share" # amsynth keeps its banks there

peers=(zynaddsubfx-lv2 amsynth synthv1-lv2)
missing=()
for p in "${peers[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing the peer synthesizers: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

echo "== Machine"
grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'
echo "$(nproc) logical processors"

sets=()
for set in avx2 avx512 baseline; do
    case $set in
        avx2) grep -qw avx2 /proc/cpuinfo || continue ;;
        avx512) grep -qw avx512f /proc/cpuinfo && grep -qw avx512vl /proc/cpuinfo && grep -qw avx512dq /proc/cpuinfo || continue ;;
    esac
    sets+=("$set")
done

for set in "${sets[@]}"; do
    echo "== Google Benchmark, $set (thread processor time)"
    "$build/bench/kiv_bench" --instructions="$set" --benchmark_min_time=2 --benchmark_repetitions=3 \
        --benchmark_report_aggregates_only=true 2>&1 | grep -E 'instruction set|_median'
done

echo "== Instructions per rendered second (callgrind, AVX2 code)"
for load in silence voices full; do
    out=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null --collect-atstart=no \
        --toggle-collect='*renderSeconds*' "$build/bench/kiv_render_profile" 1 "$load" 2>&1)
    collected=$(echo "$out" | sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
    echo "$load: $collected instructions per second of audio at 48 kHz"
done

echo "== Held chords through the plug-in and its peers (thread processor time, median of $repeats)"
host="$build/tools/kiv-host"
vst3="$build/processor/KivSorvikV2_artefacts/Release/VST3/KIV-SORVIK-V2.vst3"
# Every oscillator, resonance 0.9, the LFO on pitch and pulse width: the benchmark's sound.
sound="4=1,5=1,6=1,7=0.8,8=0.3,1=0.3,2=0.6,3=1,24=0.6,26=0.5,10=0.55,11=0.9,13=0.4,14=0.3,19=1,20=0.1,21=0.5,22=0.7,23=0.4,16=0.3,50=1"
players=()
for set in "${sets[@]}"; do
    players+=("KIV Sorvik-V2 ($set)|$vst3|$set")
done
players+=("ZynAddSubFX (LV2)|http://zynaddsubfx.sourceforge.net|"
    "amsynth (VST 2)|/usr/lib/vst/amsynth_vst.so|"
    "synthv1 (LV2)|http://synthv1.sourceforge.net/lv2|")

results="$home/results.tsv"
: >"$results"
for ((r = 1; r <= repeats; r++)); do
    for rate in 48000 96000; do
        for notes in 1 4 8 12; do
            for player in "${players[@]}"; do
                IFS='|' read -r name target set <<<"$player"
                args=(render "$target" --phrase "held$notes" --rate "$rate" --block 512 --length 2 --out "$home/out.wav")
                [ -n "$set" ] && args+=(--set "$sound")
                factor=$(KIV_INSTRUCTIONS="$set" QT_QPA_PLATFORM=offscreen "$host" "${args[@]}" 2>/dev/null |
                    sed -n 's/^cpuRealTimeFactor\t//p')
                printf '%s\t%s\t%s\t%s\n' "$name" "$rate" "$notes" "${factor:-0}" >>"$results"
            done
        done
    done
done

python3 - "$results" <<'EOF'
import collections, statistics, sys

factors = collections.defaultdict (list)
names = []
for line in open (sys.argv[1]):
    name, rate, notes, factor = line.rstrip ("\n").split ("\t")
    factors[(name, int (rate), int (notes))].append (float (factor))
    if name not in names:
        names.append (name)

ours = [n for n in names if n.startswith ("KIV")]
peers = [n for n in names if not n.startswith ("KIV")]
for rate in (48000, 96000):
    print (f"\nReal-time factor at {rate // 1000} kHz (ratio: ours divided by the peer's)")
    print ("notes  " + "".join (f"{n:>28}" for n in names))
    for notes in (1, 4, 8, 12):
        row = [statistics.median (factors[(n, rate, notes)]) for n in names]
        print (f"{notes:>5}  " + "".join (f"{v:>28.1f}" for v in row))
    for mine in ours:
        for peer in peers:
            ratios = [statistics.median (factors[(mine, rate, k)]) / max (1e-9, statistics.median (factors[(peer, rate, k)]))
                      for k in (1, 4, 8, 12)]
            print (f"  {mine} / {peer}: " + ", ".join (f"{k} notes {v:.2f}" for k, v in zip ((1, 4, 8, 12), ratios)))
EOF

echo "== Editor (message thread; idle must stay under 1 % of a core)"
"$here/../tests/support/run-on-own-display.sh" "$build/bench/kiv_editor_bench"

echo "== Store (time on the wall, in a home on the disk)"
"$build/bench/kiv_storage_bench" 2>&1 | grep -E 'firstStart|cornerDrag'
