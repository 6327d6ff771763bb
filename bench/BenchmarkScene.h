#pragma once

#include "KivCore.h"
#include "TestTransport.h"

#include <memory>

// A processor set up for a measured load: a sound with every oscillator on,
// the LFO on pitch and pulse width and a high resonance, a held 12-note chord,
// and optionally both chorus units and the arpeggiator at its fastest synced
// rate with hold on.
class BenchmarkScene
{
public:
    BenchmarkScene (double sampleRate, bool fullLoad);
    ~BenchmarkScene();

    // Renders one block of the given size.
    void renderBlock();

    // Sounding voices of the pool in use.
    int countSoundingVoices();

    static constexpr int blockSize = 512;
    const double sampleRate;

private:
    std::unique_ptr<KivCore> core;
    TestTransport transport;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    bool arpeggiated;
};
