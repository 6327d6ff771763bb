/*
 * Reads a standard MIDI file through JUCE's MidiFile and converts its tick times to seconds. It
 * then merges the non-meta events of every track into the caller's sequence, or sets a readable
 * error and returns false.
 */
#include "MidiFileLoader.h"

bool MidiFileLoader::load (const juce::File& file, juce::MidiMessageSequence& sequence, juce::String& error)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
    {
        error = "cannot read " + file.getFullPathName();
        return false;
    }

    juce::MidiFile midiFile;
    int fileType = 0;
    if (! midiFile.readFrom (stream, true, &fileType))
    {
        error = "not a standard MIDI file: " + file.getFullPathName();
        return false;
    }
    midiFile.convertTimestampTicksToSeconds();

    // The sequence is cleared only after the file has been read, so a failed load leaves the
    // caller's sequence as it was.
    sequence.clear();
    for (int track = 0; track < midiFile.getNumTracks(); ++track)
    {
        const auto* events = midiFile.getTrack (track);
        for (int i = 0; i < events->getNumEvents(); ++i)
        {
            const auto& message = events->getEventPointer (i)->message;
            if (! message.isMetaEvent())
                sequence.addEvent (message);
        }
    }
    // Tracks are appended one after another, so sorting restores time order across tracks before
    // note-ons are paired with their note-offs.
    sequence.sort();
    sequence.updateMatchedPairs();
    return true;
}
