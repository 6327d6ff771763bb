#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The notes the arpeggiator sends during one block, stamped with the sample
// at which they were played.
class MidiOutBuffer
{
public:
    MidiOutBuffer();

    void addNoteOn (int note, int velocity);
    void addNoteOff (int note);

    juce::MidiBuffer events;
    int samplePosition = 0;
};
