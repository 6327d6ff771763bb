/*
 * Reads a WAV file through JUCE into a float buffer, keeping its sample rate, bit depth and
 * whether it holds floating-point data, and then measures that buffer: it counts the samples that
 * are NaN or infinite, and it takes the RMS level in dB from a chosen start sample to the end.
 */
#include "RenderedAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

RenderedAudio::RenderedAudio (const std::filesystem::path& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::FileInputStream (juce::File (file.string())), true));
    if (reader == nullptr)
        throw std::runtime_error ("not a readable WAV file: " + file.string());

    sampleRate = reader->sampleRate;
    bitsPerSample = (int) reader->bitsPerSample;
    floatingPoint = reader->usesFloatingPointData;
    samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&samples, 0, (int) reader->lengthInSamples, 0, true, true);
}

int RenderedAudio::countNonFinite() const
{
    int count = 0;
    for (int ch = 0; ch < samples.getNumChannels(); ++ch)
        for (int i = 0; i < samples.getNumSamples(); ++i)
            count += std::isfinite (samples.getSample (ch, i)) ? 0 : 1;
    return count;
}

double RenderedAudio::rmsDecibels (int firstSample) const
{
    double sum = 0.0;
    for (int ch = 0; ch < samples.getNumChannels(); ++ch)
        for (int i = firstSample; i < samples.getNumSamples(); ++i)
            sum += (double) samples.getSample (ch, i) * samples.getSample (ch, i);
    // std::max keeps the count at zero when firstSample lies past the end, so the empty case falls
    // through to -1000.
    const auto count = (double) samples.getNumChannels() * std::max (0, samples.getNumSamples() - firstSample);
    // Silence or no samples gives -1000 dB instead of log10 (0). As an example, a full-scale
    // square wave has a mean square of 1, which gives 0 dB.
    return count > 0.0 && sum > 0.0 ? 10.0 * std::log10 (sum / count) : -1000.0;
}
