#!/usr/bin/env bash
# Speed of the synthesizer, from a Release build folder:
#   bench/run-benchmarks.sh build/test
# 1. real-time factors of 12 voices at 48 and 96 kHz and of the full load
#    (both chorus units, the arpeggiator at its fastest synced rate with hold);
# 2. instructions per rendered second under callgrind, which stay the same on
#    a busy machine where times do not;
# 3. the same held 12-note chord through a peer instrument, ZynAddSubFX's LV2
#    plug-in with its default patch, in the headless host, and the ratio of the
#    two real-time factors;
# 4. the editor: painting the whole panel at scale 1 and 2 and the area a fader
#    drag repaints, building the preset menu and stepping to the next preset
#    over the factory presets, and the message thread's share of a core with
#    the editor open and nothing changing, on a virtual display.
set -euo pipefail

build=$(cd "${1:?build folder}" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home"
unset XDG_CONFIG_HOME

echo "== Real-time factor (Google Benchmark)"
"$build/bench/kiv_bench" --benchmark_min_time=2

echo "== Instructions per rendered second (callgrind; the one-voice-per-lane code valgrind can run)"
for load in voices full; do
    out=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null --collect-atstart=no \
        --toggle-collect='*renderSeconds*' "$build/bench/kiv_render_profile" 1 "$load" 2>&1)
    collected=$(echo "$out" | sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
    echo "$load: $collected instructions per second of audio"
done

echo "== Held 12-note chord in the headless host (two seconds, every note sounding)"
host="$build/tools/kiv-host"
vst3="$build/processor/KivSorvikV2_artefacts/Release/VST3/KIV-SORVIK-V2.vst3"
sound="4=1,5=1,6=1,7=0.8,8=0.3,1=0.3,2=0.6,3=1,24=0.6,26=0.5,10=0.55,11=0.9,13=0.4,14=0.3,19=1,20=0.1,22=0.7,16=0.3,50=1"
ours=$("$host" render "$vst3" --phrase chord12 --rate 48000 --block 512 --length 2 --set "$sound" \
    --out "$home/ours.wav" | sed -n 's/^realTimeFactor\t//p')
echo "KIV Sorvik-V2 (VST3): real-time factor $ours"
peer=$("$host" render http://zynaddsubfx.sourceforge.net --phrase chord12 --rate 48000 --block 512 --length 2 \
    --out "$home/peer.wav" 2>/dev/null | sed -n 's/^realTimeFactor\t//p')
echo "ZynAddSubFX (LV2, default patch): real-time factor $peer"
awk -v a="$ours" -v b="$peer" 'BEGIN { printf "ratio (ours / peer): %.2f\n", a / b }'

echo "== Editor (message thread; idle must stay under 1 % of a core)"
xvfb-run -a -s "-screen 0 1920x1200x24" "$build/bench/kiv_editor_bench"
