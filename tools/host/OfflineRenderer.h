#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <utility>
#include <vector>

// Plays a MIDI sequence through a plug-in block by block, with silent audio
// inputs, and keeps the output audio, the MIDI the plug-in sent, the time
// spent inside processBlock, by the clock and in processor time, and the
// parameter changes it announced.
class OfflineRenderer
{
public:
    struct Settings
    {
        double sampleRate = 48000.0;
        int blockSize = 512;
        double lengthSeconds = 1.0;
        bool nonRealtime = false;
        bool transport = false; // a playing 4/4 transport at the tempo below
        double tempo = 120.0;
        // Run before the block that holds their time, in the order given.
        std::vector<std::pair<double, std::function<void (juce::AudioPluginInstance&)>>> actions;
    };

    struct MidiOutEvent
    {
        juce::int64 sample;
        juce::MidiMessage message;
    };

    struct Result
    {
        juce::AudioBuffer<float> audio;
        std::vector<MidiOutEvent> midiOut;
        double sampleRate = 0.0;
        juce::int64 samplesProcessed = 0; // whole blocks, so possibly past the audio's end
        double processSeconds = 0.0;
        int hostNotifications = 0;      // parameter changes the plug-in told the host of after the first block
        double processCpuSeconds = 0.0; // the calling thread's processor time

        // Audio seconds per second spent in processBlock, by the clock and
        // by the calling thread's processor time.
        double getRealTimeFactor() const { return perSecondOf (processSeconds); }
        double getCpuRealTimeFactor() const { return perSecondOf (processCpuSeconds); }
        double perSecondOf (double seconds) const;
    };

    explicit OfflineRenderer (const Settings& settings);

    // The sequence's time stamps are in seconds.
    Result render (juce::AudioPluginInstance& instance, const juce::MidiMessageSequence& sequence) const;

    // Runs one block of silence so that parameter changes and restored state
    // reach the plug-in's processing side, as they do in a playing host.
    static void settle (juce::AudioPluginInstance& instance, double sampleRate, int blockSize);

    // The parts of settle: preparing (every bus on, then the rate and block
    // size, as hosts prepare a plug-in; some hosts make a new plug-in instance
    // from the saved state there), then a block of silence and the host's
    // messages passed on, as often as needed.
    static void prepare (juce::AudioPluginInstance& instance, double sampleRate, int blockSize);
    static void playSilence (juce::AudioPluginInstance& instance, int blockSize);

private:
    Settings settings;
};
