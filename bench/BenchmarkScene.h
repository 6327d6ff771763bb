#pragma once

#include "KivCore.h"
#include "TestTransport.h"

#include <memory>

// A processor set up for a measured load: a sound with every oscillator on,
// the LFO on pitch and pulse width and a high resonance, a held chord of a
// number of notes, and for the full load both chorus units and the
// arpeggiator at its fastest synced rate with hold, over twelve voices.
class BenchmarkScene
{
public:
    struct Settings
    {
        double sampleRate = 48000.0;
        int notes = 12;
        bool fullLoad = false;
        int blockSize = 512;
    };

    explicit BenchmarkScene (const Settings& settings);
    ~BenchmarkScene();

    // Renders one block.
    void renderBlock();

    // Sounding voices of the pool in use.
    int countSoundingVoices();

    const Settings settings;

private:
    std::unique_ptr<KivCore> core;
    TestTransport transport;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
