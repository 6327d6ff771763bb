#include "WavFileWriter.h"

#include "OutputFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

bool WavFileWriter::write (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                           int bitsPerSample, juce::String& error)
{
    if (bitsPerSample != 32 && bitsPerSample != 24)
    {
        error = "WAV files are written with 32-bit float or 24-bit samples, not " + juce::String (bitsPerSample);
        return false;
    }

    // The WAV writer goes back to fill in the header when it closes, which a
    // FIFO or a device cannot do: the file is made in memory first.
    juce::MemoryBlock bytes;
    {
        auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);

        // JUCE's WAV writer stores 32-bit samples as IEEE floats.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));
        if (writer == nullptr)
        {
            error = "cannot make a WAV writer for " + file.getFullPathName();
            return false;
        }
        stream.release(); // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        {
            error = "cannot make the WAV data for " + file.getFullPathName();
            return false;
        }
    }
    return OutputFile::write (file, bytes, error);
}
