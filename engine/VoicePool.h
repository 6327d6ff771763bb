#pragma once

#include "Voice.h"
#include "VoiceBank.h"

#include <memory>

class EngineParameters;

// Twelve voices and their bank. Rendering prepares each voice in index order
// (the shared cutoff smoother steps in that order), renders every sounding
// voice side by side, then sums them in index order: the same result as
// rendering one voice after the other.
class VoicePool
{
public:
    static constexpr int numVoices = VoiceBank::maxVoices;

    VoicePool (float sampleRate, EngineParameters* params, bool sendsMidi,
               InstructionSet instructions = InstructionSet::best);

    void setSampleRate (float sampleRate);

    // Adds every sounding voice to both accumulators (each voice's own sample
    // stays readable in the bank); true while a voice is held.
    bool render (float& left, float& right);

    bool isQuiet() const { return ! bank.hasWork(); }
    bool isHeld() const;

    Voice& operator[] (int index) { return *voices[index]; }
    const Voice& operator[] (int index) const { return *voices[index]; }

    const VoiceBank& getBank() const { return bank; }

private:
    EngineParameters* params;
    VoiceBank bank;
    std::unique_ptr<Voice> voices[numVoices];
};
