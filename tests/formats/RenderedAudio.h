#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <filesystem>

// A WAV file that kiv-host wrote, read back with its format details.
class RenderedAudio
{
public:
    // Throws when the file is missing or no WAV file.
    explicit RenderedAudio (const std::filesystem::path& file);

    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
    juce::AudioBuffer<float> samples;

    int countNonFinite() const;
    // RMS over every channel from the given sample to the end, in dB relative to full scale.
    double rmsDecibels (int firstSample = 0) const;
};
