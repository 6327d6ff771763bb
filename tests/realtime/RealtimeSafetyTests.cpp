#include "AudioThreadMonitor.h"
#include "KivCore.h"
#include "SignalAnalysis.h"
#include "TestTransport.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// Twelve voices, both chorus units and the arpeggiator at its fastest synced
// rate: after the first block the processing road neither allocates nor takes
// any lock but the callback lock.
TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksAfterTheFirstBlock)
{
    KivCore core;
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
    juce::MidiBuffer midi;
    // A host's MIDI buffer has room for the block's events.
    midi.ensureSize (65536);

    std::size_t allocations = 0, otherLocks = 0, callbackLocks = 0;
    int midiOut = 0;
    for (int block = 0; block < 400; ++block)
    {
        buffer.clear();
        midi.clear();
        if (block % 50 == 0)
            for (int i = 0; i < 12; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1, 40 + 3 * i + block / 50, (juce::uint8) 100), i * 7);
        if (block % 50 == 25)
            for (int i = 0; i < 12; ++i)
                midi.addEvent (juce::MidiMessage::noteOff (1, 40 + 3 * i + block / 50), i * 5);

        {
            const AudioThreadMonitor monitor (&core.getCallbackLock());
            core.processBlock (buffer, midi);
            if (block > 0)
            {
                allocations += monitor.allocations();
                otherLocks += monitor.otherLockAcquisitions();
                callbackLocks += monitor.allowedLockAcquisitions();
            }
        }
        midiOut += midi.getNumEvents();
        transport.advance (512, 48000.0);
        ASSERT_TRUE (SignalAnalysis::allFinite (
            std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + 512)));
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (otherLocks, 0u);
    EXPECT_GE (callbackLocks, 399u);
    // 180 bpm at 12 steps per quarter note: 36 steps a second, each a note-on and a note-off.
    EXPECT_NEAR (midiOut, 2 * 36 * 400 * 512 / 48000, 10);
    core.setPlayHead (nullptr);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
