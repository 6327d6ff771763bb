#include "FuzzedProcessor.h"

#include "FuzzEnvironment.h"
#include "ParameterTable.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
struct StoppedTransport : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (false);
        return info;
    }
};

struct Instance
{
    Instance() : startupState (core.createStateXml ({})) {}

    KivCore core;
    const juce::XmlElement startupState;
};

Instance& instance()
{
    // Never destroyed: its notifier thread runs until the process ends.
    static auto* const kept = new Instance();
    return *kept;
}

void renderSilently (KivCore& core, int numSamples, const juce::MidiBuffer& events)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    juce::MidiBuffer midi (events);
    core.processBlock (buffer, midi);
}
} // namespace

KivCore& FuzzedProcessor::startInput (double sampleRate)
{
    auto& [core, startupState] = instance();
    static StoppedTransport stopped;

    core.setNonRealtime (false);
    core.setPlayHead (&stopped);

    // The values no document holds first, so a lock left on cannot keep
    // the arpeggiator settings from being restored.
    for (int i = 0; i < numParameters; ++i)
        if (ParameterTable::get (i).attribute == nullptr && i != panic)
            core.setParameter (i, ParameterTable::get (i).startupValue);
    core.clearMidiMap();
    core.setCurrentProgramPath ({});
    core.restoreStateFromXml (&startupState, {});

    // A change of rate prepares every voice, the LFO and the chorus anew.
    core.setRateAndBufferSizeDetails (sampleRate == 48000.0 ? 44100.0 : 48000.0, maxBlockSize);
    renderSilently (core, 0, {});
    core.setRateAndBufferSizeDetails (sampleRate, maxBlockSize);

    // Pedal up, bender centred, every voice and the arpeggiator silenced.
    juce::MidiBuffer reset;
    reset.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);
    reset.addEvent (juce::MidiMessage::pitchWheel (1, 8192), 0);
    reset.addEvent (juce::MidiMessage::allSoundOff (1), 0);
    renderSilently (core, 1, reset);

    // A new processor's last touched parameter, which MIDI learn maps.
    core.setParameter (placeholder, ParameterTable::get (placeholder).startupValue);
    core.setPlayHead (nullptr);
    return core;
}

void FuzzedProcessor::finishInput()
{
    auto& core = instance().core;
    core.setPlayHead (nullptr);
    core.getNotifier().flushPendingMessages();
    FuzzEnvironment::dispatchPendingMessages();
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
