#pragma once

#include "KivCore.h"
#include "TestTransport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// Drives a KivCore through its processing road the way a host does: blocks of
// audio with MIDI stamped at their samples, and an optional playing transport.
class ProcessorHarness
{
public:
    explicit ProcessorHarness (double sampleRate = 44100.0, int blockSize = 512);
    ~ProcessorHarness();

    KivCore& core() { return *processor; }

    // Every parameter in ascending order, as a program applies them.
    void setParameters (std::initializer_list<std::pair<int, float>> values);

    // A plain sustained saw with the filter open, so zero crossings give the pitch.
    void setPlainSaw();

    // Queues an event at an absolute sample of the render.
    void noteOn (int sample, int note, int velocity = 100, int channel = 1);
    void noteOff (int sample, int note, int channel = 1);
    void event (int sample, const juce::MidiMessage& message);

    // Host transport given to every block from now on.
    void setTransport (double bpm, bool playing);

    // Renders the given number of samples; returns the left channel and
    // appends to right when given.
    std::vector<float> render (int samples, std::vector<float>* right = nullptr);

    // MIDI the processor sent out, with absolute sample positions.
    std::vector<std::pair<int, juce::MidiMessage>> midiOut;

    double sampleRate;
    int blockSize;

private:
    std::unique_ptr<KivCore> processor;
    std::unique_ptr<TestTransport> playHead;
    juce::MidiBuffer pending;
    int position = 0;
};
