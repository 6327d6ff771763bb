// One thread renders while another changes every parameter, structural ones
// included, reads and writes the state, retunes the notes and the voices. Run under ThreadSanitizer in CI:
// any data race is reported there; here the sound must stay finite.
#include "ProcessorHarness.h"
#include "SignalAnalysis.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

TEST (ThreadSafety, ParametersChangeWhileBlocksRender)
{
    ProcessorHarness harness (44100.0, 256);
    auto& core = harness.core();
    harness.setTransport (150.0, true);
    // Arpeggiator, voice hold, VCA mode and the first chorus are switched on before rendering
    // starts, so the parameter changes below hit those paths while they run.
    harness.setParameters ({ { arpenabled, 1.0f }, { voicehold, 1.0f }, { vcamode, 1.0f }, { chorus1enable, 1.0f } });

    // `rendering` is cleared only by the audio thread after its last block and ends the control
    // loop; `finite` is written only by the audio thread and read only after the join.
    std::atomic<bool> rendering { true };
    std::atomic<int> blocks { 0 };
    bool finite = true;

    std::thread audio (
        [&]
        {
            juce::Random random (3);
            for (int block = 0; block < 400; ++block)
            {
                // `start` is the block's first sample, so block 3 starts at 768 and every event
                // offset `start + 0..255` falls inside that block.
                const int start = block * 256;
                for (int e = 0; e < 4; ++e)
                {
                    const int note = 40 + random.nextInt (40);
                    harness.noteOn (start + random.nextInt (256), note, 1 + random.nextInt (127));
                    // The note-off's offset is drawn separately from the note-on's, so it may come
                    // before the note-on within the block.
                    if (random.nextBool())
                        harness.noteOff (start + random.nextInt (256), note);
                }
                harness.event (start + 10, juce::MidiMessage::controllerEvent (1, 64, random.nextBool() ? 127 : 0));
                harness.event (start + 20, juce::MidiMessage::midiClock());
                // `render` runs before the `&&`, so every block is still rendered after a
                // non-finite one, and `finite` stays false once it is false.
                finite = SignalAnalysis::allFinite (harness.render (256)) && finite;
                blocks = block + 1;
            }
            rendering = false;
        });

    juce::Random random (4);
    std::array<float, EngineParameters::numNotes> tuning {};
    int changes = 0;
    // The number of passes depends on how long the 400 renders take, so it varies from run to run.
    while (rendering)
    {
        const int index = random.nextInt (numParameters);
        core.setParameter (index, random.nextFloat());
        core.getParameterText (index);
        // The intervals differ, so the actions mostly fall on different passes: pass 97 resets the
        // program, pass 211 round-trips the state.
        if (++changes % 97 == 0)
            core.setCurrentProgram (0);
        if (changes % 211 == 0)
        {
            juce::MemoryBlock state;
            core.getStateInformation (state);
            core.setStateInformation (state.getData(), (int) state.getSize());
        }
        if (changes % 53 == 0)
        {
            core.getLfoRateText();
            core.getArpRateText();
        }
        if (changes % 31 == 0)
        {
            // `stretch` runs from 1.00 to 1.09; at 1.05, note 12 gets 12.6.
            const float stretch = 1.0f + 0.01f * (float) random.nextInt (10);
            for (size_t note = 0; note < tuning.size(); ++note)
                tuning[note] = (float) note * stretch;
            core.setTuningTable (tuning);
        }
        if (changes % 29 == 0)
        {
            // As the voice-tuning dialog writes a record: a copy, put in place whole.
            auto voice = core.getVoiceTuningTable()[changes % VoiceTuningTable::count];
            voice.setDetune (random.nextFloat());
            core.setVoiceTuning (changes % VoiceTuningTable::count, voice);
        }
    }
    audio.join();

    EXPECT_TRUE (finite);
    EXPECT_EQ (blocks.load(), 400);
    // More than 400 changes must have happened while the blocks rendered.
    EXPECT_GT (changes, 400);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
