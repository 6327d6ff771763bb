// What the editor costs on the message thread: painting the whole panel at
// scale 1 and 2 and the area a fader drag repaints, a press on the preset name
// and a click on a preset arrow over the factory presets on disk, and the
// thread's processor time with the editor open on the screen and nothing
// changing. Needs an X display (bench/run-benchmarks.sh
// starts a virtual one).
#include "KivComponent.h"
#include "KivCore.h"
#include "PresetMenu.h"
#include "XErrorsIgnored.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

namespace
{
double cpuSeconds (clockid_t clock)
{
    timespec now {};
    clock_gettime (clock, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

std::unique_ptr<juce::AudioProcessorEditor> openEditor (KivCore& core, float scale)
{
    core.getSettingsStore().setEditorScale (scale);
    return std::unique_ptr<juce::AudioProcessorEditor> (core.createEditorIfNeeded());
}

void paintPanel (benchmark::State& state, float scale)
{
    KivCore core;
    auto editor = openEditor (core, scale);
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }
    state.counters["pixels"] = (double) image.getWidth() * image.getHeight();
}

// What a fader drag repaints at each step: the fader's box, with the panel's
// picture under it.
void paintFaderArea (benchmark::State& state)
{
    KivCore core;
    auto editor = openEditor (core, 1.0f);
    auto& fader = *dynamic_cast<KivComponent&> (*editor).getPanel().getControl (filtercutoff);
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (fader.getBounds());
        editor->paintEntireComponent (g, true);
    }
}

// A press on the preset name builds the whole menu from the preset tree.
void buildPresetMenuOverFactoryPresets (benchmark::State& state)
{
    KivCore core;
    PresetMenuState menuState;
    for (auto _ : state)
        benchmark::DoNotOptimize (buildPresetMenu (menuState, core).getNumItems());
    state.counters["presets"] = menuState.itemCount;
    state.counters["folders"] = menuState.folderCount;
}

// A click on the next arrow walks the preset list and loads the next preset.
void stepToNextFactoryPreset (benchmark::State& state)
{
    KivCore core;
    for (auto _ : state)
    {
        const auto before = core.getCurrentProgramPath();
        loadAdjacentPreset (+1, core);
        if (core.getCurrentProgramPath() == before)
            core.setCurrentProgramPath ({});
    }
}

void idleMessageThread (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X display");
        return;
    }
    KivCore core;
    auto editor = openEditor (core, 1.0f);
    editor->addToDesktop (0);
    editor->setVisible (true);
    // Shown and painted; the window system keeps a repaint timer running for
    // three seconds after the last paint, which belongs to that paint.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (4000);

    // The message loop as a host runs it, waiting for events; a loop that
    // polls for a set time would measure its own polling. It runs only once
    // in a process, so this is the last benchmark and has one iteration.
    constexpr int seconds = 6;
    for (auto _ : state)
    {
        const double threadBefore = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
        const double processBefore = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
        const double wallBefore = juce::Time::getMillisecondCounterHiRes() * 0.001;
        juce::Timer::callAfterDelay (seconds * 1000, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        juce::MessageManager::getInstance()->runDispatchLoop();
        const double wall = juce::Time::getMillisecondCounterHiRes() * 0.001 - wallBefore;
        state.SetIterationTime (wall);

        // Per cent of one core: the message thread alone, and the whole
        // process (the plug-in's notifier thread and the framework's timer
        // thread too).
        state.counters["message_thread_percent"] = 100.0 * (cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - threadBefore) / wall;
        state.counters["process_percent"] = 100.0 * (cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processBefore) / wall;
    }
}
} // namespace

BENCHMARK_CAPTURE (paintPanel, scale1, 1.0f)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (paintPanel, scale2, 2.0f)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintFaderArea)->Unit (benchmark::kMicrosecond);
BENCHMARK (buildPresetMenuOverFactoryPresets)->Unit (benchmark::kMicrosecond);
BENCHMARK (stepToNextFactoryPreset)->Unit (benchmark::kMicrosecond);
BENCHMARK (idleMessageThread)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    ignoreXErrors();
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
