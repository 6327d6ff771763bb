#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

// Writes audio to a WAV file as 32-bit float or 24-bit integer samples.
class WavFileWriter
{
public:
    static bool write (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                       int bitsPerSample, juce::String& error);
};
