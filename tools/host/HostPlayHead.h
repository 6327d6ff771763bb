#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A playing transport in 4/4 at a fixed tempo, started at sample 0. The
// renderer moves it to each block's first sample before the block is processed.
class HostPlayHead : public juce::AudioPlayHead
{
public:
    HostPlayHead (double sampleRate, double bpm);

    void setSamplePosition (juce::int64 sample) { samplePosition = sample; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    double sampleRate;
    double bpm;
    juce::int64 samplePosition = 0;
};
