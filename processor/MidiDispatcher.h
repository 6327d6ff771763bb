#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class AutomationNotifier;
class Program;
class SettingsStore;
class SynthEngine;

namespace juce
{
class AudioProcessor;
}

// Hands each MIDI event of a block to the engine at its own sample: notes,
// sustain, clock and panic to the voices and the arpeggiator, other
// controllers to MIDI learn, program changes to the notifier's queue. Audio
// thread only, under the processor's callback lock.
class MidiDispatcher
{
public:
    // lastTouchedParameter is the processor's target of MIDI learn.
    MidiDispatcher (juce::AudioProcessor& processor, SynthEngine& engine, Program& program, SettingsStore& settings,
                    AutomationNotifier& notifier, const std::atomic<int>& lastTouchedParameter);

    // Starts reading the block's events; the buffer must outlive the block.
    void beginBlock (const juce::MidiBuffer& events);

    // Dispatches every event stamped at or before the sample.
    void handleMidiEvents (int sampleIndex);

    // The sample of the next event still to come, or limit when none comes before it.
    int nextEventBefore (int limit) const
    {
        return hasNextEvent && nextEventPosition < limit ? nextEventPosition : limit;
    }

    // MIDI learn, then the learned parameter takes the controller's value.
    void handleController (int controller, int value);

private:
    void readNextEvent();
    void dispatch (const juce::MidiMessageMetadata& event);
    void dispatch (const juce::MidiMessage& message);

    juce::AudioProcessor& processor;
    SynthEngine& engine;
    Program& program;
    SettingsStore& settings;
    AutomationNotifier& notifier;
    const std::atomic<int>& lastTouchedParameter;

    juce::MidiBufferIterator iterator;
    juce::MidiBufferIterator end;
    int nextEventPosition = 0;
    bool hasNextEvent = false;
    // Views into the block's MIDI buffer, which outlives the block: nothing is
    // copied, so even a long system-exclusive message costs no allocation.
    juce::MidiMessageMetadata nextEvent;
    juce::MidiMessageMetadata currentEvent;

    JUCE_DECLARE_NON_COPYABLE (MidiDispatcher)
};
