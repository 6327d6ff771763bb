/*
 * Drives a plug-in instance offline on the calling thread. render prepares it, feeds the MIDI
 * sequence block by block, and times each processBlock by the steady clock and by the thread's
 * processor time. A listener counts parameter changes, and the output audio and MIDI are copied
 * into a Result before the plug-in is released. settle performs the same prepare, silent block and
 * release without recording anything.
 */
#include "OfflineRenderer.h"

#include "HostPlayHead.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>

double OfflineRenderer::Result::perSecondOf (double seconds) const
{
    // A zero rate or zero measured time yields 0 rather than dividing by zero; 96000 samples at
    // 48000 Hz processed in 0.5 s gives 4.0.
    const double audioSeconds = sampleRate > 0.0 ? (double) samplesProcessed / sampleRate : 0.0;
    return seconds > 0.0 ? audioSeconds / seconds : 0.0;
}

namespace
{
constexpr int settleMilliseconds = 50;

// Counts the parameter changes a plug-in announces, from whichever thread.
struct NotificationCounter : public juce::AudioProcessorListener
{
    // Plug-ins may announce changes from the audio thread or the message thread, which is why the
    // count is atomic.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++count; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::atomic<int> count { 0 };
};

// The calling thread's processor time: on a busy machine it counts only
// what this thread computed, where the clock counts waiting too.
std::chrono::nanoseconds threadProcessorTime()
{
    timespec t {};
    // CLOCK_THREAD_CPUTIME_ID measures only the thread that calls this, so both readings must be
    // taken on the rendering thread.
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds (t.tv_sec) + std::chrono::nanoseconds (t.tv_nsec);
}
} // namespace

OfflineRenderer::OfflineRenderer (const Settings& s) : settings (s) {}

void OfflineRenderer::prepare (juce::AudioPluginInstance& instance, double sampleRate, int blockSize)
{
    // Buses are enabled before the rate and block size are set, so prepareToPlay sees the full
    // channel layout.
    instance.enableAllBuses();
    instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance.prepareToPlay (sampleRate, blockSize);
}

void OfflineRenderer::settle (juce::AudioPluginInstance& instance, double sampleRate, int blockSize)
{
    prepare (instance, sampleRate, blockSize);
    playSilence (instance, blockSize);
    instance.releaseResources();
}

void OfflineRenderer::playSilence (juce::AudioPluginInstance& instance, int blockSize)
{
    // processBlock uses one buffer for inputs and outputs, so it needs as many channels as the
    // larger side, and at least one.
    const int channels = juce::jmax (1, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);

    // Hosts pass some changes on from timers and asynchronous updates.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (settleMilliseconds);
}

OfflineRenderer::Result OfflineRenderer::render (juce::AudioPluginInstance& instance,
                                                 const juce::MidiMessageSequence& sequence) const
{
    const double rate = settings.sampleRate;
    const int blockSize = settings.blockSize;
    // Rounded up so a fractional sample still gets rendered: 0.01 s at 44100 Hz gives 441 samples.
    const auto totalSamples = (juce::int64) std::ceil (settings.lengthSeconds * rate);

    HostPlayHead playHead (rate, settings.tempo);
    // With transport off the plug-in gets no play head at all rather than a stopped one.
    instance.setPlayHead (settings.transport ? &playHead : nullptr);
    instance.setNonRealtime (settings.nonRealtime);
    prepare (instance, rate, blockSize);

    const int outputs = instance.getTotalNumOutputChannels();
    const int channels = juce::jmax (1, instance.getTotalNumInputChannels(), outputs);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;

    Result result;
    result.sampleRate = rate;
    // Sized to the exact length rather than to whole blocks, with one channel even for a plug-in
    // that has no outputs.
    result.audio.setSize (juce::jmax (1, outputs), (int) totalSamples);
    result.audio.clear();

    int nextEvent = 0;
    size_t nextAction = 0;
    std::chrono::steady_clock::duration inside {};
    NotificationCounter notifications;
    instance.addListener (&notifications);
    std::chrono::nanoseconds insideProcessor {};

    for (juce::int64 start = 0; start < totalSamples; start += blockSize)
    {
        const auto end = start + blockSize;
        buffer.clear();
        midi.clear();

        // nextEvent carries over between blocks. Each event due before this block's end goes in at
        // an offset from its start, with negative time stamps clamped to 0. An event at 0.6 s and
        // 48000 Hz is sample 28800, which lands in the 512-sample block starting at 28672 at
        // offset 128.
        for (; nextEvent < sequence.getNumEvents(); ++nextEvent)
        {
            const auto& message = sequence.getEventPointer (nextEvent)->message;
            const auto sample =
                juce::jmax ((juce::int64) 0, (juce::int64) std::llround (message.getTimeStamp() * rate));
            if (sample >= end)
                break;
            midi.addEvent (message, (int) (sample - start));
        }

        // Stops at the first action not yet due, so actions are taken in list order and each one
        // runs before the block holding its time.
        for (; nextAction < settings.actions.size() &&
               (juce::int64) std::llround (settings.actions[nextAction].first * rate) < end;
             ++nextAction)
            settings.actions[nextAction].second (instance);

        playHead.setSamplePosition (start);

        // Only processBlock itself is timed; MIDI gathering, actions and copying are left out of
        // both measurements.
        const auto before = std::chrono::steady_clock::now();
        const auto processorBefore = threadProcessorTime();
        instance.processBlock (buffer, midi);
        insideProcessor += threadProcessorTime() - processorBefore;
        inside += std::chrono::steady_clock::now() - before;
        // The first block may still pass on what loading the plug-in announced.
        if (start == 0)
            notifications.count = 0;
        result.samplesProcessed += blockSize;

        // The last block may be partial. For 1000 samples in 512-sample blocks, the second block
        // keeps 488.
        const int keep = (int) juce::jmin ((juce::int64) blockSize, totalSamples - start);
        for (int ch = 0; ch < outputs; ++ch)
            result.audio.copyFrom (ch, (int) start, buffer, ch, 0, keep);

        // Whatever processBlock left in the MIDI buffer is recorded, with its offset turned into
        // an absolute sample position.
        for (const auto metadata : midi)
            result.midiOut.push_back ({ start + metadata.samplePosition, metadata.getMessage() });
    }

    // The listener is removed and the play head cleared before returning, because both are locals
    // that go out of scope here.
    instance.removeListener (&notifications);
    instance.releaseResources();
    instance.setPlayHead (nullptr);

    result.hostNotifications = notifications.count.load();
    result.processSeconds = std::chrono::duration<double> (inside).count();
    result.processCpuSeconds = std::chrono::duration<double> (insideProcessor).count();
    return result;
}
