#pragma once

#include "Arpeggiator.h"
#include "Chorus.h"
#include "EngineParameters.h"
#include "LfoModule.h"
#include "OnePoleHighPass.h"
#include "VoiceAllocator.h"

#include <juce_audio_basics/juce_audio_basics.h>

class MidiOutBuffer;

// All sound generation of one instance, one stereo sample per call: the voice
// pool in use, the LFO, the master high-pass, the volume and the chorus.
class SynthEngine
{
public:
    SynthEngine (float sampleRate, MidiOutBuffer* midiOut);
    ~SynthEngine();

    void setSampleRate (float rate);
    void processSample (float& left, float& right);

    // Renders numSamples samples, adding to what left and right hold, and
    // moves the MIDI-out position on by one sample for each.
    void processBlock (float* left, float* right, int numSamples);
    void noteOn (int note, float velocity);
    void noteOff (int note);
    void updatePolyphony();
    void setArpRate (float value);
    void setHostPosition (const juce::AudioPlayHead::CurrentPositionInfo& info);
    void rebuildArpPattern();

    juce::String getLfoRateText() const { return lfoModule->getRateText(); }
    juce::String getArpRateText() const { return arpeggiator->clock.getRateText(); }

    float sampleRate = 44100.0f;
    std::unique_ptr<OnePoleHighPass> masterHighPass;
    std::unique_ptr<EngineParameters> params;
    std::unique_ptr<LfoModule> lfoModule;
    std::unique_ptr<VoiceAllocator> voiceAllocator;
    std::unique_ptr<Arpeggiator> arpeggiator;
    std::unique_ptr<Chorus> chorus;
    float voicesHeld = 0.0f;
    int numVoices = 6;

private:
    void tickLfo();
    // Sets what the voices read of the LFO from its newest sample.
    void handOnLfo (float v);

    // The master high-pass, the volume and the chorus on one sample.
    void finishSample (OnePoleHighPass& highPass, float gain, float& left, float& right);

    // Samples in which no voice of the pool in use sounds or changes: only
    // the LFO and what follows the voices run.
    void processQuietly (float* left, float* right, int numSamples, bool held);
    void recoverFromNonFiniteState (float& left, float& right);
};
