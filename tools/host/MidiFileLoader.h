#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Reads a standard MIDI file into one sequence of its channel events, every
// track merged, with time stamps in seconds after the file's tempo map.
class MidiFileLoader
{
public:
    static bool load (const juce::File& file, juce::MidiMessageSequence& sequence, juce::String& error);
};
