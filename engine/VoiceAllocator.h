#pragma once

#include "VoicePool.h"

class EngineParameters;

// The twelve directly played voices: polyphonic allocation with stealing, or
// mono with last-note priority over a stack of held notes.
class VoiceAllocator
{
public:
    static constexpr int numVoices = 12;
    // Mono held-note stack; when full the oldest entry is dropped.
    static constexpr int heldNotesCapacity = 128;

    VoiceAllocator (float sampleRate, EngineParameters* params);

    void setSampleRate (float sampleRate);
    void noteOn (int note, float velocity);
    void noteOff (int note);

    // Adds every sounding voice to both accumulators; true while a voice is held.
    bool process (float& left, float& right);

    // No voice sounds or changes from one sample to the next, so process would add nothing.
    bool isQuiet() const { return voices.isQuiet(); }
    bool isHeld() const { return voices.isHeld(); }

    void reset();
    void resetFilters();

    // Sets every voice's pedal flag; the pedal state itself lives in `sustain`.
    void setSustained (bool on);

    Voice& getVoice (int index) { return voices[index]; }
    int getNumPlaying() const { return numPlaying; }
    const Voice* getPlaying (int position) const { return playingVoices[position]; }
    int getNumHeldNotes() const { return numHeldNotes; }
    int getHeldNote (int position) const { return heldNotes[position]; }

    int activeVoiceCount = numVoices;
    bool sustain = false;

private:
    void removeSilentVoices();
    Voice* chooseVoice (int note);
    void moveToFront (int position);
    void insertAtFront (Voice* voice);
    void pushHeldNote (int note);
    void removeHeldNote (int note);

    VoicePool voices;
    Voice* playingVoices[numVoices] {};
    int numPlaying = 0;
    int heldNotes[heldNotesCapacity] {};
    int numHeldNotes = 0;
};
