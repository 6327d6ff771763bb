#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The built-in MIDI phrases, on channel 1, with time stamps in seconds:
//   "demo"    a short arpeggio and a closing chord
//   "chord"   a four-note chord held for two seconds
//   "mono"    a line of eight single notes
//   "chord12" a twelve-note chord held for two seconds
//   "heldN"   N notes (1 to 12) of a twelve-note chord, from middle C
//             outwards, held for two seconds
class PhraseLibrary
{
public:
    static juce::StringArray getNames();

    // False when no phrase has that name.
    static bool create (const juce::String& name, juce::MidiMessageSequence& sequence);

private:
    static void addNote (juce::MidiMessageSequence& sequence, int note, double start, double length);
};
