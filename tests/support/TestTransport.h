#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A host transport for tests and benchmarks: a tempo, playing or stopped, in
// 4/4, whose position the caller moves on after every block.
class TestTransport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    // Moves the position on by a block of the given length.
    void advance (int samples, double sampleRate);

    double bpm = 120.0;
    bool playing = false;
    double ppq = 0.0;
    juce::int64 samples = 0;
};
