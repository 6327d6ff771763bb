#pragma once

#include "OutputCheck.h"
#include "PluginLoader.h"
#include "ValidatedInstance.h"
#include "ValidationCounts.h"
#include "ValidationWatchdog.h"

#include <functional>
#include <memory>
#include <utility>

// Drives a plug-in the way hosts do, under load, with faults and bad input,
// and checks what comes back:
//  - instances made and destroyed in numbers, some of them played, some
//    destroyed while prepared, several alive at once;
//  - every listed sample rate with every listed block size (zero included),
//    changed while notes sound, with and without releaseResources first;
//  - random MIDI and random parameter values between blocks and inside cut
//    blocks, transport and offline changes;
//  - state restored into the playing instance and into fresh ones, which
//    must save it back unchanged, and damaged state the plug-in must survive;
//  - processBlockBypassed and the host's bypass switch, which must pass the
//    input through, and playing again afterwards;
//  - every block finite and within OutputCheck's bound, a time limit on the
//    whole run, and after "Panic" a decay to silence.
class PluginValidator
{
public:
    struct Settings
    {
        juce::int64 seed = 1;
        int blocks = 3000; // blocks of the long random run
        double timeLimitSeconds = 150.0;
        juce::String injectedFault; // "nan", "peak" or "held": show that the checks catch them
        int timeLimitExitCode = 5;
        // "Panic" as one value, the far end from the one the host shows,
        // instead of pressed and released.
        bool panicBySingleValue = false;
        // Also: after "Panic" stops a held arpeggio, a new ARP Mode keeps it silent.
        bool arpeggioAfterPanic = false;
    };

    // Levels in dBFS around "Panic": the held chord before it, and the last
    // half second of the decay after it, from the random run's state and from
    // the held chord.
    struct TailLevels
    {
        double chordDb = -300.0;
        double randomRmsDb = -300.0;
        double randomPeakDb = -300.0;
        double chordRmsDb = -300.0;
        double chordPeakDb = -300.0;
    };

    // The decay after "Panic": over the last half second, at most these levels.
    // Silent, the plug-in settles at a constant offset left by the denormal
    // guards of its high-pass filters: -90.6 dBFS with both choruses on, about
    // -89 at most at full volume. A voice left sounding stays far above.
    static constexpr double tailRmsLimitDb = -80.0;
    static constexpr double tailPeakLimitDb = -60.0;

    PluginValidator (PluginLoader& loader, const Settings& settings, std::function<void (const juce::String&)> log);

    // True when every check held; otherwise false with the first that did not.
    bool run (juce::String& failure);

    const ValidationCounts& getCounts() const { return counts; }
    const TailLevels& getTailLevels() const { return tail; }

    // One line with the counts, for reports.
    juce::String summarise (bool passed, double seconds) const;

private:
    std::unique_ptr<ValidatedInstance> create (double sampleRate, int blockSize);
    void enter (const char* phase, const juce::String& detail = {});

    void cycleInstances();
    void changeRatesAndBlockSizes (ValidatedInstance& instance);
    void playRandomly (ValidatedInstance& instance);
    void roundTripInPlace (ValidatedInstance& instance);
    void roundTripIntoFreshInstance (ValidatedInstance& instance);
    void loadDamagedState (ValidatedInstance& instance);
    void bypass (ValidatedInstance& instance);
    void decayAfterPanic (ValidatedInstance& instance, bool fromHeldChord);
    void arpeggioAfterPanic (double sampleRate, int blockSize);
    void setChordSound (ValidatedInstance& instance);
    void pressPanic (ValidatedInstance& instance);
    std::pair<double, double> requireSilence (const juce::AudioBuffer<float>& audio, double rate,
                                              const juce::String& after);

    void renderRandomBlocks (ValidatedInstance& instance, int count, int blockSize);
    void renderQuietly (ValidatedInstance& instance, int numSamples, juce::AudioBuffer<float>& into);
    void requirePassThrough (ValidatedInstance& instance, int numSamples, const juce::String& how);
    ValidatedInstance::Block randomBlock (int maxBlockSize);
    void waitForDeferredChanges (ValidatedInstance& instance);
    void requireSameState (const juce::MemoryBlock& expected, const juce::MemoryBlock& actual,
                           const juce::String& what);
    static void pumpMessages (int milliseconds);

    PluginLoader& loader;
    Settings settings;
    std::function<void (const juce::String&)> log;
    juce::Random random;
    ValidationCounts counts;
    OutputCheck check;
    ValidatedInstance::Shared shared;
    TailLevels tail;
    std::unique_ptr<ValidationWatchdog> watchdog;
    juce::String formatName;
};
