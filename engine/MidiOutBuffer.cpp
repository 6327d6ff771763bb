#include "MidiOutBuffer.h"

MidiOutBuffer::MidiOutBuffer()
{
    // Room for thousands of notes per block, so the audio thread never grows it
    // in normal use.
    events.ensureSize (32768);
}

void MidiOutBuffer::addNoteOn (int note, int velocity)
{
    events.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), samplePosition);
}

void MidiOutBuffer::addNoteOff (int note)
{
    events.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 127), samplePosition);
}
