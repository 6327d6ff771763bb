#pragma once

#include "VcfBank.h"
#include "Voice.h"

#include <memory>

class EngineParameters;

// Twelve voices and their filters. Rendering runs each voice up to its filter
// in index order, filters every sounding voice side by side, then finishes
// and sums the voices in index order: the same result as rendering one voice
// after the other.
class VoicePool
{
public:
    static constexpr int numVoices = 12;

    VoicePool (float sampleRate, EngineParameters* params, bool sendsMidi);

    void setSampleRate (float sampleRate);

    // Adds every sounding voice to both accumulators; true while a voice is held.
    bool render (float& left, float& right);

    Voice& operator[] (int index) { return *voices[index]; }
    const Voice& operator[] (int index) const { return *voices[index]; }

    Voice* begin() { return voices[0].get(); }

private:
    EngineParameters* params;
    VcfBank filters;
    std::unique_ptr<Voice> voices[numVoices];
};
