/*
 * Builds the named test phrases into a sequence from fixed note lists. create picks a branch by
 * name, adds note-on/off pairs through addNote, then sorts the events and pairs them. getNames
 * lists exactly the names create accepts.
 */
#include "PhraseLibrary.h"

namespace
{
constexpr int channel = 1;
constexpr juce::uint8 velocity = 100;
constexpr double heldSeconds = 2.0;

// The notes of the twelve-note chord from middle C outwards: "heldN" holds the first N.
constexpr int outwards[] = { 60, 55, 62, 52, 64, 48, 67, 43, 71, 36, 74, 79 };
// The number of notes in outwards, 12, which is the largest N a heldN name can take.
constexpr int maxHeld = (int) (sizeof (outwards) / sizeof (outwards[0]));
const juce::String heldPrefix = "held";
} // namespace

juce::StringArray PhraseLibrary::getNames()
{
    juce::StringArray names { "demo", "chord", "mono", "chord12" };
    for (int n = 1; n <= maxHeld; ++n)
        names.add (heldPrefix + juce::String (n));
    return names;
}

void PhraseLibrary::addNote (juce::MidiMessageSequence& sequence, int note, double start, double length)
{
    sequence.addEvent (juce::MidiMessage::noteOn (channel, note, velocity).withTimeStamp (start));
    // The note-off is added immediately after its note-on, so events from different notes
    // interleave until the sort.
    sequence.addEvent (juce::MidiMessage::noteOff (channel, note).withTimeStamp (start + length));
}

bool PhraseLibrary::create (const juce::String& name, juce::MidiMessageSequence& sequence)
{
    sequence.clear();

    if (name == "demo")
    {
        const int arpeggio[] = { 48, 55, 60, 64, 67, 72, 67, 64 };
        double time = 0.0;
        for (const int note : arpeggio)
        {
            addNote (sequence, note, time, 0.2);
            // Notes 0.2 s long start every 0.25 s; after eight of them time is 2.0 s, so the
            // closing chord runs from 2.0 to 3.0 s.
            time += 0.25;
        }
        for (const int note : { 53, 57, 60, 65 })
            addNote (sequence, note, time, 1.0);
    }
    else if (name == "chord")
    {
        for (const int note : { 60, 64, 67, 71 })
            addNote (sequence, note, 0.0, heldSeconds);
    }
    else if (name == "mono")
    {
        double time = 0.0;
        for (const int note : { 45, 48, 52, 55, 57, 55, 52, 48 })
        {
            addNote (sequence, note, time, 0.24);
            time += 0.25;
        }
    }
    else if (name == "chord12")
    {
        for (const int note : { 36, 43, 48, 52, 55, 59, 62, 64, 67, 71, 74, 79 })
            addNote (sequence, note, 0.0, heldSeconds);
    }
    else if (name.startsWith (heldPrefix) && getNames().contains (name))
    {
        const int count = name.substring (heldPrefix.length()).getIntValue();
        for (int i = 0; i < count; ++i)
            addNote (sequence, outwards[i], 0.0, heldSeconds);
    }
    else
    {
        return false;
    }

    // Sorting puts the interleaved note-ons and note-offs in time order, and updateMatchedPairs
    // then links each note-on to its note-off.
    sequence.sort();
    sequence.updateMatchedPairs();
    return true;
}
