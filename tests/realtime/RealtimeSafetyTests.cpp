#include "AudioThreadMonitor.h"
#include "KivCore.h"
#include "SignalAnalysis.h"
#include "TestTransport.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// Stands in for the front panel, which refreshes when the processor broadcasts a change.
struct CountingChangeListener : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++broadcasts; }
    int broadcasts = 0;
};

// Automation the host delivers inside a block: the block is cut where it changes.
const std::pair<int, float> automation[] = { { filtercutoff, 0.4f }, { filterresonance, 0.6f }, { lforate, 0.2f },
                                             { volume, 0.45f },      { arpmode, 0.0f },         { dcopwmvalue, 0.3f },
                                             { hostsync, 1.0f },     { midiclocksync, 0.3f },   { hostsync, 1.0f } };
} // namespace

// Twelve voices, both chorus units and the arpeggiator at its fastest synced
// rate, with a change listener registered, automation inside blocks and a
// change of sample rate: after the first block the processing road neither
// allocates nor takes any lock but the callback lock.
TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksAfterTheFirstBlock)
{
    KivCore core;
    CountingChangeListener panel;
    core.addChangeListener (&panel);
    TestTransport transport;
    transport.bpm = 180.0;
    transport.playing = true;
    core.setRateAndBufferSizeDetails (48000.0, 512);
    core.setPlayHead (&transport);
    const std::pair<int, float> sound[] = { { maxpoly, 1.0f },        { chorus1enable, 1.0f }, { chorus2enable, 1.0f },
                                            { arpsyncenabled, 1.0f }, { hostsync, 1.0f },      { arprate, 1.0f },
                                            { arprange, 1.0f },       { arpmode, 0.5f },       { voicehold, 1.0f },
                                            { vcamode, 1.0f },        { adsrrelease, 0.5f },   { lforate, 0.7f },
                                            { dcolfovalue, 0.3f },    { arpenabled, 1.0f } };
    for (const auto& [index, value] : sound)
        core.setParameter (index, value);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi, secondPart;
    // A host's MIDI buffer has room for the block's events.
    midi.ensureSize (65536);
    secondPart.ensureSize (65536);

    std::size_t allocations = 0, otherLocks = 0, callbackLocks = 0;
    int midiOut = 0;
    double rate = 48000.0;
    for (int block = 0; block < 400; ++block)
    {
        buffer.clear();
        midi.clear();
        secondPart.clear();
        if (block % 50 == 0)
            for (int i = 0; i < 12; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1, 40 + 3 * i + block / 50, (juce::uint8) 100), i * 7);
        if (block % 50 == 25)
            for (int i = 0; i < 12; ++i)
                midi.addEvent (juce::MidiMessage::noteOff (1, 40 + 3 * i + block / 50), i * 5);
        if (block == 200)
        {
            rate = 44100.0;
            core.setRateAndBufferSizeDetails (rate, 512);
        }

        // Every fourth block is cut in two by an automation point.
        const bool cut = block % 4 == 2;
        const int firstLength = cut ? 200 : 512;
        juce::AudioBuffer<float> first (buffer.getArrayOfWritePointers(), 2, 0, firstLength);
        juce::AudioBuffer<float> second (buffer.getArrayOfWritePointers(), 2, firstLength, 512 - firstLength);
        {
            const AudioThreadMonitor monitor (&core.getCallbackLock());
            core.processBlock (first, midi);
            if (cut)
            {
                const auto& [index, value] = automation[(size_t) (block / 4) % std::size (automation)];
                core.setParameter (index, value);
                core.processBlock (second, secondPart);
            }
            if (block > 0)
            {
                allocations += monitor.allocations();
                otherLocks += monitor.otherLockAcquisitions();
                callbackLocks += monitor.allowedLockAcquisitions();
            }
        }
        midiOut += midi.getNumEvents() + secondPart.getNumEvents();
        transport.advance (512, rate);
        // Between blocks the message thread delivers what was posted to it, as in a host.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
        ASSERT_TRUE (SignalAnalysis::allFinite (
            std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + 512)));
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (otherLocks, 0u);
    EXPECT_GE (callbackLocks, 399u);
    // 180 bpm at 12 steps per quarter note: 36 steps a second, each a note-on and a note-off.
    EXPECT_NEAR (midiOut, 2 * 36 * 200 * 512 / 48000 + 2 * 36 * 200 * 512 / 44100, 20);

    // The changes made on the audio thread reach the listener from the message thread.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (panel.broadcasts == 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_GT (panel.broadcasts, 0);
    core.removeChangeListener (&panel);
    core.setPlayHead (nullptr);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
