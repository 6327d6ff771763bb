#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What a host expects of every block a plug-in hands back: finite samples
// within a bound, and MIDI output that is well formed and inside the block.
class OutputCheck
{
public:
    // +42 dBFS. The loudest legitimate sound found (twelve voices over the
    // whole keyboard, every oscillator and both choruses on, full volume)
    // peaks at 34 (+30.6 dBFS); random patches stay far lower. An unstable
    // filter or a growing accumulator passes the bound within a few blocks.
    static constexpr float sampleBound = 128.0f;

    // Empty when the samples pass; otherwise what is wrong with the first that does not.
    juce::String checkAudio (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);

    // Empty when every event is a well-formed message placed inside the block.
    static juce::String checkMidi (const juce::MidiBuffer& midi, int numSamples);

    float getPeak() const { return peak; }

private:
    float peak = 0.0f;
};
