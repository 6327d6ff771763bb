/*
 * Turns one block's incoming MIDI into engine actions. beginBlock must run at the start of each
 * block. It keeps one event of lookahead, so the processor can ask where the next event is, and
 * handleMidiEvents dispatches every event at or before a given sample. Each message is checked,
 * then routed as transport, clock, sustain, controller, note, pitch bend or program change.
 * Controllers go through the program's MIDI map, where learn mode can bind them. Outside offline
 * rendering, their values and program changes are queued on the notifier instead of being applied
 * here.
 */
#include "MidiDispatcher.h"

#include "AutomationNotifier.h"
#include "Program.h"
#include "SettingsStore.h"
#include "SynthEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// A channel message must be complete and its data bytes 7-bit; raw
// transports (LV2) can hand over anything.
bool isWellFormed (const juce::MidiMessage& m)
{
    const auto* data = m.getRawData();
    const int size = m.getRawDataSize();
    if (size < 1)
        return false;
    // System messages skip the length and data-byte checks.
    if (data[0] >= 0xf0)
        return true;
    // For example, a note-on status needs three bytes, so a two-byte one is refused.
    if (size < juce::MidiMessage::getMessageLengthFromFirstByte (data[0]))
        return false;
    for (int i = 1; i < size; ++i)
        if (data[i] >= 0x80)
            return false;
    return true;
}

bool isOn (const float* parameters, int index)
{
    return parameters[index] > 0.5f;
}
} // namespace

MidiDispatcher::MidiDispatcher (juce::AudioProcessor& processorToUse, SynthEngine& engineToUse, Program& programToUse,
                                SettingsStore& settingsToUse, AutomationNotifier& notifierToUse,
                                const std::atomic<int>& lastTouched)
    : processor (processorToUse), engine (engineToUse), program (programToUse), settings (settingsToUse),
      notifier (notifierToUse), lastTouchedParameter (lastTouched)
{
}

void MidiDispatcher::beginBlock (const juce::MidiBuffer& events)
{
    // The iterators point into the host's buffer, which must stay alive for the rest of the block.
    iterator = events.cbegin();
    end = events.cend();
    readNextEvent();
}

void MidiDispatcher::readNextEvent()
{
    hasNextEvent = iterator != end;
    if (! hasNextEvent)
        return;
    nextEvent = *iterator;
    nextEventPosition = nextEvent.samplePosition;
    ++iterator;
}

void MidiDispatcher::handleMidiEvents (int sampleIndex)
{
    // With events at 0, 0 and 64, a call for sample 0 dispatches both events at 0 and leaves the
    // one at 64 waiting.
    while (hasNextEvent && nextEventPosition <= sampleIndex)
    {
        // The event is copied before readNextEvent overwrites nextEvent.
        currentEvent = nextEvent;
        readNextEvent();
        dispatch (currentEvent);
    }
}

void MidiDispatcher::dispatch (const juce::MidiMessageMetadata& event)
{
    // Everything the processor acts on is three bytes at the most; longer
    // messages (system exclusive) are ignored.
    if (event.numBytes >= 1 && event.numBytes <= 3)
        dispatch (juce::MidiMessage (event.data, event.numBytes));
}

void MidiDispatcher::dispatch (const juce::MidiMessage& m)
{
    if (! isWellFormed (m))
        return;

    const float* p = engine.params->parameters;
    auto& arp = *engine.arpeggiator;
    auto& clock = arp.clock;
    const bool channel16Triggers =
        isOn (p, miditriggerarp16sync) && isOn (p, arpenabled) && isOn (p, arpsyncenabled) && m.getChannel() == 16;

    // All notes off, all sound off and sustain are controllers too, so their branches must come
    // before the general controller branch.
    if (m.isMidiStop() || (m.isController() && (m.isAllNotesOff() || m.isAllSoundOff())))
    {
        engine.voiceAllocator->reset();
        arp.reset();
    }
    else if (m.isMidiStart() || m.isMidiContinue())
    {
        if (isOn (p, midiclocksync))
            clock.restartMidiClock();
    }
    else if (m.isMidiClock())
    {
        if (isOn (p, midiclocksync))
            clock.countMidiClock();
    }
    else if (m.isSustainPedalOn() || m.isSustainPedalOff())
    {
        const bool pedalDown = m.isSustainPedalOn();
        if (isOn (p, arpenabled))
        {
            // Hold stays on after the pedal is released when voicehold is set.
            arp.setHold (pedalDown || isOn (p, voicehold));
        }
        else if (pedalDown != engine.voiceAllocator->sustain)
        {
            engine.voiceAllocator->sustain = pedalDown;
            engine.voiceAllocator->setSustained (pedalDown);
        }
    }
    else if (m.isController())
    {
        handleController (m.getControllerNumber(), m.getControllerValue());
    }
    else if (m.isNoteOn())
    {
        if (channel16Triggers)
        {
            arp.triggerVelocity = m.getFloatVelocity();
            clock.stepTrigger = true;
        }
        else
        {
            engine.noteOn (m.getNoteNumber(), m.getFloatVelocity());
        }
    }
    else if (m.isNoteOff())
    {
        if (! channel16Triggers)
            engine.noteOff (m.getNoteNumber());
    }
    else if (m.isPitchWheel())
    {
        // The result is centred on 8192, which gives 0. The value 16383 gives about 0.99994, and 0
        // gives about -1.00006.
        engine.params->pitchBend = (float) (m.getPitchWheelValue() - 8192) / 8191.5f;
    }
    else if (m.isProgramChange())
    {
        if (! settings.isMidiProgramChangeDisabled())
            notifier.enqueueParameterChange ({ 0, 0.0f, true, m.getProgramChangeNumber() });
    }
}

void MidiDispatcher::handleController (int controller, int value)
{
    if (program.getParameter (midilearn) > 0.0f)
    {
        // Learning binds the last touched parameter to this controller. Any other controller bound
        // to it is cleared first, so moving CC 7 while parameter 12 sits on CC 5 leaves only 7
        // mapped.
        const int learned = lastTouchedParameter;
        for (int c = 0; c < Program::midiMapSize; ++c)
            if (program.getMidiMapEntry (c) == learned)
                program.setMidiMapEntry (c, 0);
        program.setMidiMapEntry (controller, learned);
    }

    const int index = program.getMidiMapEntry (controller);
    // An entry of 0 means unmapped. Index 0 and anything past the table are never set this way.
    if (index < 1 || index > numParameters - 1)
        return;

    // Maps 0..127 to 0..1, so 64 gives about 0.504.
    const float v = (float) value / 127.0f;
    // Offline rendering applies the value directly. Otherwise it is queued so the host is notified
    // from the message thread.
    if (processor.isNonRealtime())
        processor.setParameter (index, v);
    else
        notifier.enqueueParameterChange ({ index, v, false, 0 });
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
