#include "BenchmarkScene.h"

#include <benchmark/benchmark.h>

namespace
{
// Reports the real-time factor (seconds of audio per second of processing)
// and the cost of one voice-sample.
void renderScene (benchmark::State& state, double sampleRate, bool fullLoad)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BenchmarkScene scene (sampleRate, fullLoad);
    const int voices = scene.countSoundingVoices();

    for (auto _ : state)
        scene.renderBlock();

    const double samples = (double) state.iterations() * BenchmarkScene::blockSize;
    state.counters["realtime_factor"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
    state.counters["ns_per_voice_sample"] =
        benchmark::Counter (samples * voices, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["sounding_voices"] = voices;
}
} // namespace

BENCHMARK_CAPTURE (renderScene, voices12_48k, 48000.0, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (renderScene, voices12_96k, 96000.0, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (renderScene, fullLoad_48k, 48000.0, true)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
