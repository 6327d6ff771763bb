// Speed of the synthesizer through KivCore::processBlock, in thread CPU time.
//   kiv_bench [--instructions=baseline|avx2|avx512] [Google Benchmark options]
// The instruction set switch makes figures comparable across machines.
#include "BenchmarkScene.h"
#include "LadderFilter.h"
#include "LaneInstructions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iostream>
#include <vector>

namespace
{
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

// Times each run of the benchmark loop in thread CPU time (reading that clock
// takes microseconds here, as much as a silent block, so a run should hold
// far more than one block) and reports the CPU time per second of audio, and
// the real-time factor; returns the factor.
template <typename Run> double timeRuns (benchmark::State& state, double audioSecondsPerRun, Run run)
{
    double seconds = 0.0;
    for (auto _ : state)
    {
        const double start = threadSeconds();
        run();
        const double taken = threadSeconds() - start;
        state.SetIterationTime (taken);
        seconds += taken;
    }
    const double audio = (double) state.iterations() * audioSecondsPerRun;
    state.counters["cpu_ms_per_audio_second"] = seconds / audio * 1000.0;
    return audio / seconds;
}

// Renders blocks in runs of a quarter of a second; reports the real-time
// factor and the CPU time per second of audio.
void renderScene (benchmark::State& state, BenchmarkScene::Settings settings)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BenchmarkScene scene (settings);
    const int voices = scene.countSoundingVoices();
    const int blocksPerRun = std::max (1, (int) (settings.sampleRate * 0.25 / settings.blockSize));

    state.counters["realtime_factor"] = timeRuns (state, blocksPerRun * settings.blockSize / settings.sampleRate,
                                                  [&]
                                                  {
                                                      for (int i = 0; i < blocksPerRun; ++i)
                                                          scene.renderBlock();
                                                  });
    state.counters["sounding_voices"] = voices;
}

// The heavy sound with 0 to 12 held notes at 48 kHz: what each added voice costs.
void voiceCurve (benchmark::State& state)
{
    renderScene (state, { 48000.0, (int) state.range (0), false, 512 });
}

// One voice's ladder filter alone, a sawtooth in, at 48 kHz. Each of its
// sub-samples waits on the one before (the divisions above all), so this is
// the least a sounding voice can cost, however wide the lanes: the figure
// against which the one-voice point of the curve above is to be read.
void ladderAlone (benchmark::State& state)
{
    LadderFilter<lanes::Scalar> ladder;
    const LadderFilter<lanes::Scalar>::Feedback feedback (0.9f);
    const int samplesPerRun = 12000;
    double output = 0.0, input = 0.0;
    timeRuns (state, samplesPerRun / 48000.0,
              [&]
              {
                  for (int i = 0; i < samplesPerRun; ++i)
                  {
                      double y[4];
                      input = input >= 0.5 ? input - 1.0 : input + 0.01;
                      ladder.process (input, 0.3, feedback, y);
                      output += y[3];
                  }
              });
    benchmark::DoNotOptimize (output);
}

// The worst blocks of 64 samples with twelve voices, arpeggiator and chorus:
// the 99.9th percentile and the largest as a share of the block's duration.
void worstBlocks (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BenchmarkScene scene ({ 48000.0, 12, true, 64 });
    std::vector<double> times;
    for (auto _ : state)
    {
        const double start = threadSeconds();
        scene.renderBlock();
        const double taken = threadSeconds() - start;
        state.SetIterationTime (taken);
        times.push_back (taken);
    }
    std::sort (times.begin(), times.end());
    const double budget = 64.0 / 48000.0;
    state.counters["p99_9_of_budget"] = times[(size_t) ((double) (times.size() - 1) * 0.999)] / budget;
    state.counters["max_of_budget"] = times.back() / budget;
    state.counters["blocks"] = (double) times.size();
}

void instructionSetFromArguments (int& argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        const char* prefix = "--instructions=";
        if (std::strncmp (argv[i], prefix, std::strlen (prefix)) != 0)
            continue;
        const char* name = argv[i] + std::strlen (prefix);
        bool known = false;
        for (auto set : { InstructionSet::baseline, InstructionSet::avx2, InstructionSet::avx512 })
        {
            if (std::strcmp (name, LaneInstructions::getName (set)) != 0)
                continue;
            known = true;
            if (! LaneInstructions::isSupported (set))
            {
                std::cerr << "this processor lacks " << name << "\n";
                std::exit (1);
            }
            LaneInstructions::prefer (set);
        }
        if (! known)
        {
            std::cerr << "unknown instruction set " << name << "\n";
            std::exit (1);
        }
        std::copy (argv + i + 1, argv + argc, argv + i);
        --argc;
        --i;
    }
}
} // namespace

BENCHMARK_CAPTURE (renderScene, voices12_48k, { 48000.0, 12, false, 512 })
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (renderScene, voices12_96k, { 96000.0, 12, false, 512 })
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (renderScene, fullLoad_48k, { 48000.0, 12, true, 512 })
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);
BENCHMARK (voiceCurve)->DenseRange (0, 12)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (ladderAlone)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (worstBlocks)->Iterations (60000)->UseManualTime()->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    instructionSetFromArguments (argc, argv);
    std::cout << "instruction set: " << LaneInstructions::getName (LaneInstructions::choose (InstructionSet::best))
              << "\n";
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
