#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Random MIDI a host might send: notes (velocity-0 note-ons among them, and
// notes on channel 16), pitch wheel, sustain, all-sound-off, all-notes-off and
// other controllers, clock with start, stop and continue, program changes,
// pressure and short system exclusive messages. With raw bytes allowed it adds
// the broken messages a raw MIDI transport can carry.
class RandomMidiSource
{
public:
    RandomMidiSource (juce::Random& random, bool rawBytes);

    // Events for one block, about eventsPerSecond on average, now and then a
    // burst. Returns how many were added.
    int fill (juce::MidiBuffer& midi, int numSamples, double sampleRate, double eventsPerSecond);

    // Note-ons at the block's first sample, so that notes are sounding when
    // the host changes something. Returns how many were added.
    int holdNotes (juce::MidiBuffer& midi, int count);

    // Forget the held notes (the plug-in was reset or replaced).
    void forgetNotes() { held.clear(); }

    // Without program changes and controllers other than sustain, all sound
    // off and all notes off: what the plug-in hands to its message thread to
    // apply later.
    void setWithoutDeferredChanges (bool without) { withoutDeferredChanges = without; }

    // Broken messages only where raw bytes are allowed at all.
    void setBrokenMessages (bool send) { brokenMessages = send; }

private:
    int addRandomEvent (juce::MidiBuffer& midi, int position);
    int addNoteOn (juce::MidiBuffer& midi, int position, int channel);
    int addNoteOff (juce::MidiBuffer& midi, int position);
    int addBrokenMessage (juce::MidiBuffer& midi, int position);
    int pickController();
    int pickPosition (int numSamples);

    juce::Random& random;
    bool rawBytes;
    bool withoutDeferredChanges = false;
    bool brokenMessages = true;

    struct HeldNote
    {
        int channel;
        int note;
    };
    std::vector<HeldNote> held;
};
