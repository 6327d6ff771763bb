// Exact expected samples of a few scenes rendered through the processing road.
// Any change to the DSP that alters a single bit shows up here. After an
// intended change, regenerate with KIV_UPDATE_GOLDEN=1 and review the diff.
#include "ProcessorHarness.h"
#include "SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

// Deprecated-declaration warnings stay silenced from here to the matching end macro at the bottom
// of the file.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// One golden scene. Its name is both the stem of its data file and its test name, and setUp queues
// parameters and timed MIDI on the harness before samples frames are rendered at sampleRate.
struct Scene
{
    const char* name;
    double sampleRate;
    int samples;
    std::function<void (ProcessorHarness&)> setUp;
};

// Each stored file depends on every value in these scenes, so editing a parameter, a sample time
// or a rate changes that scene's golden data and calls for a regeneration.
const Scene scenes[] = {
    { "poly-chord", 44100.0, 11025,
      [] (ProcessorHarness& h)
      {
          h.setParameters ({ { dcopulseenabled, 1.0f },
                             { dcopwmvalue, 0.7f },
                             { dcopwmmode, 1.0f },
                             { dconoisevolume, 0.2f },
                             { filtercutoff, 0.6f },
                             { filterresonance, 0.7f },
                             { filterenvelopevalue, 0.5f },
                             { vcamode, 1.0f },
                             { adsrsustain, 0.6f },
                             { adsrrelease, 0.2f },
                             { lforate, 0.7f },
                             { dcolfovalue, 0.2f },
                             { filtermodulationvalue, 0.4f } });
          // Five notes four semitones apart (48, 52, 56, 60, 64) start with velocities 90 to 94
          // and are all released at sample 6000 of 11025.
          for (int i = 0; i < 5; ++i)
              h.noteOn (0, 48 + 4 * i, 90 + i);
          for (int i = 0; i < 5; ++i)
              h.noteOff (6000, 48 + 4 * i);
      } },
    { "mono-glide", 48000.0, 12000,
      [] (ProcessorHarness& h)
      {
          h.setParameters ({ { portamentomode, 0.5f },
                             { portamentointensity, 0.3f },
                             { dcosuboscvolume, 0.6f },
                             { filtercutoff, 0.45f },
                             { filterresonance, 0.5f },
                             { filterkeyboardvalue, 0.5f },
                             { vcamode, 0.0f },
                             { volume, 0.6f },
                             { controlbenderdco, 0.5f } });
          h.noteOn (0, 45);
          // Note 57 arrives while 45 is still held, with the portamento parameters set. Note 45 is
          // released last, at 11000, so the render covers the time after the upper note ends.
          h.noteOn (3000, 57);
          // 12000 lies above the wheel's centre of 8192, so the bend points upward.
          h.event (5000, juce::MidiMessage::pitchWheel (1, 12000));
          h.noteOff (7000, 57);
          h.noteOff (11000, 45);
      } },
    { "resonant-sweep", 44100.0, 11025,
      [] (ProcessorHarness& h)
      {
          h.setParameters ({ { dcosawenabled, 1.0f },
                             { dcosuboscenabled, 0.0f },
                             { filterresonance, 1.0f },
                             { filtercutoff, 0.2f },
                             { filterenvelopevalue, 0.9f },
                             { adsrdecay, 0.6f },
                             { vcamode, 1.0f },
                             { adsrsustain, 0.2f },
                             { volume, 0.4f } });
          // The program is selected after the parameters above, so the render reflects whatever
          // state setCurrentProgram leaves.
          h.core().setCurrentProgram (0);
          h.noteOn (0, 36);
          h.noteOn (2000, 43);
      } },
    { "arp-chorus", 44100.0, 22050,
      [] (ProcessorHarness& h)
      {
          // The transport plays at 140 beats per minute. The three notes get no note off and are
          // held for all 22050 samples.
          h.setTransport (140.0, true);
          h.setParameters ({ { arpenabled, 1.0f },
                             { arpsyncenabled, 1.0f },
                             { arprate, 0.7f },
                             { arpmode, 0.5f },
                             { arprange, 0.5f },
                             { chorus1enable, 1.0f },
                             { chorus2enable, 1.0f },
                             { vcamode, 1.0f },
                             { adsrdecay, 0.3f },
                             { adsrsustain, 0.3f },
                             { adsrrelease, 0.3f },
                             { lforate, 0.3f },
                             { lfowaveform, 0.25f },
                             { dcolfovalue, 0.4f },
                             { hpfvalue, 0.3f } });
          for (int note : { 60, 63, 67 })
              h.noteOn (10, note);
      } },
    // The LFO runs on through a stretch where no voice sounds, and the note
    // after it picks up its phase, level and random step.
    { "lfo-after-silence", 44100.0, 22050,
      [] (ProcessorHarness& h)
      {
          h.setParameters ({ { lforate, 0.8f },
                             { lfotriggermode, 0.5f },
                             { lfowaveform, 1.0f },
                             { dcolfovalue, 0.5f },
                             { dcopulseenabled, 1.0f },
                             { filtermodulationvalue, 0.6f },
                             { dcopwmmode, 1.0f },
                             { dcopwmvalue, 0.5f },
                             { vcamode, 1.0f },
                             { adsrrelease, 0.0f } });
          h.noteOn (0, 57);
          h.noteOff (3000, 57);
          // Note 57 lasts from 0 to 3000, and the next note begins 12000 samples later, at 15000.
          h.noteOn (15000, 64);
      } },
};

juce::File goldenFile (const char* name)
{
    return juce::File (KIV_GOLDEN_DIR).getChildFile (juce::String (name) + ".f32");
}

// Left and right interleaved, little-endian floats.
std::vector<float> render (const Scene& scene)
{
    ProcessorHarness harness (scene.sampleRate, 256);
    scene.setUp (harness);
    std::vector<float> right;
    // render returns the left channel and fills right through the pointer. The loop below reads
    // right at left's indices, so it relies on right being at least as long as left.
    const auto left = harness.render (scene.samples, &right);
    std::vector<float> interleaved;
    // Frame i becomes elements 2i and 2i+1. For example, 11025 frames give 22050 floats, which is
    // 88200 bytes on disk.
    for (size_t i = 0; i < left.size(); ++i)
    {
        interleaved.push_back (left[i]);
        interleaved.push_back (right[i]);
    }
    return interleaved;
}
} // namespace

class GoldenRender : public ::testing::TestWithParam<Scene>
{
};

TEST_P (GoldenRender, MatchesTheStoredSamples)
{
    const auto& scene = GetParam();
    const auto samples = render (scene);
    // Both checks come before the update branch, so a non-finite or silent render can never be
    // stored as golden data.
    ASSERT_TRUE (SignalAnalysis::allFinite (samples));
    ASSERT_GT (SignalAnalysis::peak (samples), 0.01f) << "the scene must be audible";

    const auto file = goldenFile (scene.name);
    // The variable only has to exist, and any value, even an empty one, regenerates. The test is
    // then skipped instead of compared.
    if (std::getenv ("KIV_UPDATE_GOLDEN") != nullptr)
    {
        // The raw floats are written straight from memory in the machine's own byte order.
        file.replaceWithData (samples.data(), samples.size() * sizeof (float));
        GTEST_SKIP() << "regenerated " << file.getFullPathName();
    }

    juce::MemoryBlock stored;
    ASSERT_TRUE (file.loadFileAsData (stored)) << "missing " << file.getFullPathName();
    // The size is checked first, so a scene whose frame count changed fails with one message and
    // the loop never reads past the stored data.
    ASSERT_EQ (stored.getSize(), samples.size() * sizeof (float));
    const auto* expected = static_cast<const float*> (stored.getData());
    // memcmp compares bits, not values, so -0.0 against 0.0 counts as a difference, and the first
    // mismatch ends the test. Even indices are left samples and odd ones right, at frame i / 2.
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ (std::memcmp (&samples[i], &expected[i], sizeof (float)), 0)
            << "first difference at frame " << i / 2 << (i % 2 ? " right" : " left") << ": " << samples[i] << " vs "
            << expected[i];
}

// The test names are the scene names with hyphens turned into underscores, so "poly-chord" runs as
// poly_chord.
INSTANTIATE_TEST_SUITE_P (Scenes, GoldenRender, ::testing::ValuesIn (scenes),
                          [] (const auto& info)
                          { return juce::String (info.param.name).replace ("-", "_").toStdString(); });

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
