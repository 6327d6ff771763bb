#pragma once

#include "CutoffSmoother.h"
#include "ParameterIndex.h"
#include "VoiceTuningTable.h"

#include <juce_core/juce_core.h>

#include <memory>

class MidiOutBuffer;

// The one block of numbers every part of an engine reads: parameter values
// (some after their response curve), derived values, tempo, pitch wheel, the
// LFO outputs of the current sample and the two tuning tables.
class EngineParameters
{
public:
    static constexpr int numNotes = 128;

    EngineParameters (float sampleRate, MidiOutBuffer* midiOut);

    // Response curves; each stores its result and returns it.
    float setDcoLfoValue (float v);
    float setFilterModulationValue (float v);
    float setAdsrAttack (float v);
    float setFilterEnvelopeValue (float v);

    // Pitch of a note in semitones. Notes beyond the table (the arpeggiator's
    // octaves can reach them) continue from the nearest entry in semitones.
    float pitchOfNote (int note) const;

    std::unique_ptr<juce::XmlElement> createTuningTableXml() const;
    void restoreTuningTableFromXml (const juce::XmlElement& program);

    CutoffSmoother cutoffSmoother;
    bool cutoffSmootherPrimed = false;
    float bpm = 120.0f;
    float noiseLevel = 0.0f;
    float tuningTable[numNotes];
    float parameters[numParameters] {};
    float lfoTriangle = 0.0f;
    float lfoValue = 0.0f;
    float lfoFilterModulation = 0.0f;
    float pitchBend = 0.0f;
    float octaveTranspose = 0.0f;
    float adsrAttack = 0.0f;
    float adsrDecay = 0.0f;
    float adsrSustain = 0.0f;
    float adsrRelease = 0.0f;
    float resonance = 0.0f;
    int keyTranspose = 0;
    float lfoDelay = 0.0f;
    MidiOutBuffer* midiOut;
    VoiceTuningTable voiceTunings;
    bool serviceControlOpen = false;
};
