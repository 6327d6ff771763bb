#pragma once

#include "ArpClock.h"
#include "VoicePool.h"

class EngineParameters;
class LfoModule;

// Turns the held keys into a repeating pattern of single notes, played on its
// own pool of twelve voices that also send their notes out as MIDI.
class Arpeggiator
{
public:
    static constexpr int numVoices = 12;
    static constexpr int maxPatternLength = 512;
    // Six steps per key at the most (three octaves, mirrored) must fit the pattern.
    static constexpr int maxPatternKeys = maxPatternLength / 6;

    Arpeggiator (float sampleRate, EngineParameters* params, LfoModule* lfoModule);

    void setSampleRate (float sampleRate);
    void noteOn (int note);
    void noteOff (int note);
    void setHold (bool on);
    void setSpecialMode (float v);

    // Rebuilds from the keys held, or while hold is on from the last build.
    void rebuildPattern();

    // One sample; true while any of the twelve voices is held.
    bool process (float& left, float& right);

    void reset();
    void resetFilters();

    Voice& getVoice (int index) { return voices[index]; }
    int getPatternLength() const { return patternLength; }
    int getPatternEntry (int index) const { return pattern[index]; }
    int getNumHeldNotes() const { return numHeldNotes; }
    int getCurrentVoice() const { return currentVoice; }
    bool getHold() const { return hold; }
    int getSpecialMode() const { return specialMode; }

    ArpClock clock;
    int voiceCount = 6;
    float triggerVelocity = 1.0f;

private:
    void rebuildFromHeldNotes();
    void rebuildFromLastBuild();
    void sortNotes (int n, int mode);
    int expandOctaves (int n, int mode, int range);
    int mirrorPattern (int k, int mode);
    void step();

    EngineParameters* params;
    LfoModule* lfoModule;
    VoicePool voices;
    int currentVoice = 0;
    std::uint32_t randomSeed = 1;
    // Held keys, newest first, each at most once.
    int heldNotes[128] {};
    int numHeldNotes = 0;
    int pattern[maxPatternLength] {};
    int buildBuffer[maxPatternLength] {};
    int stepIndex = 0;
    int patternLength = 0;
    int lastNote = 0;
    bool hold = false;
    int specialMode = 0;
    int heldCount = 0;
};
