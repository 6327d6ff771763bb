// What the store costs where a user waits for it: the first start, which
// writes the factory bank out, and a corner drag of the editor, which saves
// the settings at each step of the resize on the message thread. Both wait
// for the disk, so they are timed by the clock on the wall, in the home that
// HOME names (bench/run-benchmarks.sh makes one on the disk, not in memory).
#include "KivComponent.h"
#include "KivCore.h"
#include "KivScalableComponent.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

juce::File settingsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/QuillonSoundWorks");
}

// A processor made where no settings and no presets are yet.
void firstStart (benchmark::State& state)
{
    for (auto _ : state)
    {
        settingsFolder().deleteRecursively();
        const auto start = Clock::now();
        auto core = std::make_unique<KivCore>();
        state.SetIterationTime (millisecondsSince (start) / 1000.0);
        core.reset();
    }
    settingsFolder().deleteRecursively();
}

// 100 pixels wider in 13 steps, as a pointer drag on a desktop resizes it;
// then back to where it started, untimed.
void cornerDrag (benchmark::State& state)
{
    constexpr int steps = 13;
    constexpr int pixels = 100;
    constexpr int width = KivScalableComponent::panelWidth;
    constexpr int height = KivScalableComponent::panelHeight;
    KivCore core;
    core.getSettingsStore().setEditorScale (1.0f);
    std::unique_ptr<juce::AudioProcessorEditor> editor (core.createEditorIfNeeded());
    double longestStep = 0.0;
    for (auto _ : state)
    {
        double drag = 0.0;
        for (int step = 1; step <= steps; ++step)
        {
            const int wider = width + step * pixels / steps;
            const auto start = Clock::now();
            editor->setSize (wider, wider * height / width);
            const double took = millisecondsSince (start);
            drag += took;
            longestStep = std::max (longestStep, took);
        }
        state.SetIterationTime (drag / 1000.0);
        editor->setSize (width, height);
    }
    state.counters["longest_step_ms"] = longestStep;
}
} // namespace

BENCHMARK (firstStart)->Iterations (10)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (cornerDrag)->Iterations (50)->UseManualTime()->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
