// What the built VST3 plays, measured in the WAV files the headless host renders.
#include "BuiltFormat.h"
#include "HostProcess.h"
#include "RenderedAudio.h"
#include "SignalAnalysis.h"
#include "TemporaryFolder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// This must match the "--rate 48000" that render passes to the host, because at() turns seconds
// into sample indices with it.
constexpr double rate = 48000.0;

struct Event
{
    double seconds;
    juce::MidiMessage message;
};

// Renders MIDI through the VST3 with parameters set first; returns left and
// right, and the MIDI the plug-in sent, as printed by the host.
struct Render
{
    std::vector<float> left, right;
    std::string midiOut;
};

// Writes the events as a one-track MIDI file, runs the host's "render" on the first built format
// with the parameters given to "--set", and reads back the WAV and the printed MIDI. A non-zero
// exit is recorded as a failure, and the reading still goes on.
Render render (const std::vector<Event>& events, const std::string& parameters, double seconds,
               std::vector<std::string> extra = {})
{
    const TemporaryFolder folder;
    juce::MidiMessageSequence track;
    for (const auto& e : events)
    {
        auto m = e.message;
        // The timestamps are ticks at 960 a quarter note. For example, 0.5 s becomes 0.5 × 960 × 2
        // = 960 ticks, which is one quarter note.
        m.setTimeStamp (e.seconds * 960.0 * 2.0); // 120 bpm: two quarter notes a second
        track.addEvent (m);
    }
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (track);
    const auto midiPath = folder / "in.mid";
    {
        juce::FileOutputStream out (juce::File (midiPath.string()));
        file.writeTo (out);
    }

    std::vector<std::string> arguments { "render",     BuiltFormat::all().front().path,
                                         "--midi",     midiPath.string(),
                                         "--rate",     "48000",
                                         "--length",   juce::String (seconds).toStdString(),
                                         "--set",      parameters,
                                         "--out",      (folder / "out.wav").string(),
                                         "--midi-out", (folder / "midi.txt").string() };
    // Extra arguments go after the fixed ones.
    arguments.insert (arguments.end(), extra.begin(), extra.end());
    const auto run = HostProcess::run (arguments);
    EXPECT_EQ (run.exitCode, 0) << run.err;

    const RenderedAudio audio (folder / "out.wav");
    Render result;
    const auto& s = audio.samples;
    // Channel 1 is read too, so the rendered WAV must have at least two channels.
    result.left.assign (s.getReadPointer (0), s.getReadPointer (0) + s.getNumSamples());
    result.right.assign (s.getReadPointer (1), s.getReadPointer (1) + s.getNumSamples());
    result.midiOut = juce::File ((folder / "midi.txt").string()).loadFileAsString().toStdString();
    return result;
}

// Truncates toward zero. For example, 0.2 s becomes sample 9600.
size_t at (double seconds)
{
    return (size_t) (seconds * rate);
}

// A plain sustained saw with the filter open, so zero crossings give the pitch.
const std::string plainSaw = "4=0,5=1,6=0,8=0,10=1,11=0,13=0,15=0,19=1,20=0,21=0,22=1,23=0.1,16=0.6";
} // namespace

TEST (Sound, NoteSixtyNinePlaysAtItsTunedPitch)
{
    const auto r = render ({ { 0.0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100) } }, plainSaw, 1.5);
    ASSERT_TRUE (SignalAnalysis::allFinite (r.left));
    // Voice 0 plays 69 x its pitch spread semitones: 440 Hz x 2^((69 x 0.9999551 - 69) / 12).
    const double expected = 440.0 * std::pow (2.0, (69.0 * 0.9999551177024841 - 69.0) / 12.0);
    // The window skips the attack. The expected pitch is about 439.92 Hz, so the 0.05 Hz tolerance
    // would fail a plain 440 Hz.
    EXPECT_NEAR (SignalAnalysis::frequency (r.left, rate, at (0.2), at (1.4)), expected, 0.05);
}

TEST (Sound, ChordIsPolyphonicAndReleasesToSilence)
{
    // Four keys are held together from 0 s and released at 0.5 s.
    std::vector<Event> events;
    for (int note : { 48, 55, 60, 64 })
    {
        events.push_back ({ 0.0, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) });
        events.push_back ({ 0.5, juce::MidiMessage::noteOff (1, note) });
    }
    const auto chord = render (events, plainSaw, 2.0);
    // events[0] and events[1] are note 48's on and off, so this renders the lowest note alone with
    // the same timing.
    const auto single = render ({ events[0], events[1] }, plainSaw, 2.0);

    // While the keys are held, four voices must be well louder than one. The factor is 1.5, not 4,
    // because uncorrelated voices do not add linearly in RMS.
    EXPECT_GT (SignalAnalysis::rms (chord.left, at (0.1), at (0.5)),
               1.5 * SignalAnalysis::rms (single.left, at (0.1), at (0.5)));
    // The chord must stay below full scale.
    EXPECT_LT (SignalAnalysis::peak (chord.left), 1.0f);
    // A second after the release, the output must be below -100 dB.
    EXPECT_LT (SignalAnalysis::rmsDb (chord.left, at (1.5), at (2.0)), -100.0);

    // One voice: the chord collapses onto the last note (last-note priority).
    const auto mono = render (events, plainSaw + ",50=0", 1.0);
    // The expected pitch is note 64 with the same spread, about 329.57 Hz, within 0.1 Hz.
    EXPECT_NEAR (SignalAnalysis::frequency (mono.left, rate, at (0.1), at (0.45)),
                 440.0 * std::pow (2.0, (64.0 * 0.9999551177024841 - 69.0) / 12.0), 0.1);
}

TEST (Sound, TheOldestHeldVoiceIsStolen)
{
    // Two voices, three held keys: the third takes the voice of the first.
    const std::vector<Event> events = { { 0.0, juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100) },
                                        { 0.2, juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100) },
                                        { 0.6, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100) } };
    const auto r = render (events, plainSaw + ",50=0.0909091", 1.2);
    // Measures the magnitude at each note's equal-tempered frequency, without the pitch spread,
    // over the given span in seconds.
    auto level = [&r] (int note, double from, double to) {
        return SignalAnalysis::magnitudeAt (r.left, 440.0 * std::pow (2.0, (note - 69) / 12.0), rate, at (from),
                                            at (to));
    };
    // Note 45 sounds by itself from 0.3 s, and after the third key at 0.6 s its level must fall
    // below a tenth.
    EXPECT_GT (level (45, 0.3, 0.6), 10.0 * level (45, 0.8, 1.2));
    // Note 57 keeps its voice, so it loses at most half its level.
    EXPECT_GT (level (57, 0.8, 1.2), 0.5 * level (57, 0.3, 0.6));
    // The new note 64 must reach at least half of what note 57 had before it.
    EXPECT_GT (level (64, 0.8, 1.2), 0.5 * level (57, 0.3, 0.6));
}

TEST (Sound, MonoLineGlidesBetweenNotes)
{
    // Portamento on, legato: the pitch slides from 45 up to 57 over about a second.
    const std::vector<Event> events = { { 0.0, juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100) },
                                        { 0.5, juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100) },
                                        { 2.5, juce::MidiMessage::noteOff (1, 57) },
                                        { 2.5, juce::MidiMessage::noteOff (1, 45) } };
    const auto r = render (events, plainSaw + ",42=0.5,43=0.55", 2.5);
    // Note 45 is 110 Hz and note 57 is 220 Hz. The 0.5 Hz tolerances below also cover the small
    // pitch spread.
    const double low = 440.0 * std::pow (2.0, (45.0 - 69.0) / 12.0);
    const double high = 440.0 * std::pow (2.0, (57.0 - 69.0) / 12.0);
    const double before = SignalAnalysis::frequency (r.left, rate, at (0.2), at (0.5));
    // Shortly after the second key, the pitch must lie strictly between 115.5 Hz and 209 Hz, that
    // is, still sliding.
    const double during = SignalAnalysis::frequency (r.left, rate, at (0.7), at (0.8));
    const double after = SignalAnalysis::frequency (r.left, rate, at (2.0), at (2.4));
    EXPECT_NEAR (before, low, 0.5);
    EXPECT_GT (during, low * 1.05);
    EXPECT_LT (during, high * 0.95);
    EXPECT_NEAR (after, high, 0.5);
}

TEST (Sound, ResonantSweepMovesThePeak)
{
    // The pitch wheel drives the cutoff; a resonant low cutoff rises with it.
    std::vector<Event> events = { { 0.0, juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100) } };
    // There are 21 wheel steps every 50 ms from 0.1 s to 1.1 s, from centre 8192 up to 8192 + 20 ×
    // 409 = 16372, just under the 14-bit maximum of 16383.
    for (int i = 0; i <= 20; ++i)
        events.push_back ({ 0.1 + i * 0.05, juce::MidiMessage::pitchWheel (1, 8192 + i * 409) });
    const auto r = render (events, plainSaw + ",10=0.3,11=0.9,40=1,41=0", 1.5);
    ASSERT_TRUE (SignalAnalysis::allFinite (r.left));

    // Brightness: the share of sample-to-sample change in the signal.
    auto brightness = [&r] (double from, double to)
    {
        double diff = 0.0, level = 0.0;
        // Each sample from the second one on is compared with the one before it. A higher cutoff
        // leaves more fast change per unit of level.
        for (size_t i = at (from) + 1; i < at (to); ++i)
        {
            diff += std::fabs (r.left[i] - r.left[i - 1]);
            level += std::fabs (r.left[i]);
        }
        return diff / level;
    };
    // The later window comes after the last wheel step, and the earlier one comes before the
    // first, so the sweep must at least double the ratio.
    EXPECT_GT (brightness (1.2, 1.5), 2.0 * brightness (0.02, 0.1));
}

TEST (Sound, LfoVibratoHasTheSetDepth)
{
    // A sine at about 4 Hz; "DCO LFO" 0.5 gives 6 x (2^0.5 - 1) semitones either way.
    const auto r = render ({ { 0.0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100) } },
                           plainSaw + ",1=0.5,24=0.564,26=0.5,29=0", 3.0);
    // Each 20 ms window gives one frequency, and the extremes over 0.5 s to 2.9 s span several LFO
    // periods at about 4 Hz.
    double lowest = 1e9, highest = 0.0;
    for (double t = 0.5; t < 2.9; t += 0.02)
    {
        const double f = SignalAnalysis::frequency (r.left, rate, at (t), at (t + 0.02));
        lowest = std::min (lowest, f);
        highest = std::max (highest, f);
    }
    // The semitones between the lowest and highest pitch are halved for the depth on one side. For
    // example, a ratio of 2^(1/12) gives 0.5.
    const double depth = 12.0 * std::log2 (highest / lowest) / 2.0;
    // 6 × (√2 - 1) is about 2.485 semitones.
    EXPECT_NEAR (depth, 6.0 * (std::sqrt (2.0) - 1.0), 0.2);
}

TEST (Sound, ChorusDecorrelatesLeftAndRight)
{
    const std::vector<Event> note = { { 0.0, juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100) } };
    const auto dry = render (note, plainSaw, 1.0);
    // Without the chorus the two channels must be sample for sample equal.
    EXPECT_EQ (dry.left, dry.right);

    // Each setting alone and both together are checked.
    for (const std::string unit : { ",30=1", ",31=1", ",30=1,31=1" })
    {
        const auto wet = render (note, plainSaw + unit, 1.5);
        double lr = 0.0, ll = 0.0, rr = 0.0;
        for (size_t i = at (0.5); i < at (1.5); ++i)
        {
            lr += (double) wet.left[i] * wet.right[i];
            ll += (double) wet.left[i] * wet.left[i];
            rr += (double) wet.right[i] * wet.right[i];
        }
        // The normalised correlation is 1 for identical channels. Over 0.5 s to 1.5 s it must drop
        // below 0.95.
        EXPECT_LT (lr / std::sqrt (ll * rr), 0.95) << unit;
    }
}

TEST (Sound, ArpeggiatorStepsAtTheSyncedRate)
{
    // Synced to 120 bpm in sixteenths: eight steps a second, sent as MIDI on channel 1.
    const std::vector<Event> keys = { { 0.0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
                                      { 0.0, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100) } };
    // "--tempo 120" gives the host a tempo for the arpeggiator to sync to.
    const auto r = render (keys, plainSaw + ",32=1,33=1,36=0.4,34=1", 4.0, { "--tempo", "120" });
    int counted = 0;
    for (const auto& line : juce::StringArray::fromLines (r.midiOut))
        counted += line.contains ("Note on") && line.contains ("Channel 1") ? 1 : 0;
    // 4 s at eight steps a second gives 32 note-ons. The ±1 allows for a step on the render's
    // border. Only printed lines with both "Note on" and "Channel 1" count.
    EXPECT_NEAR (counted, 32, 1);
}

TEST (Sound, PresetFileLoadsIntoTheVst3)
{
    // A preset as the plug-in exports its factory bank: a quiet saw an octave down.
    const TemporaryFolder folder;
    const auto preset = folder / "Quiet.psorvikx";
    juce::File (preset.string())
        .replaceWithText (
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kiv curprogram=\"0\" version=\"1\"><midimap/>"
            "<programs><program programname=\"Quiet\" category=\"Test\" dcosawenabled=\"1\" vcamode=\"1\" "
            "adsrsustain=\"1\" volume=\"0.3\" octavetranspose=\"0\"/></programs></kiv>");
    const std::vector<Event> note = { { 0.0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100) } };
    // The same note rendered without the preset is the reference.
    const auto startup = render (note, "0=0", 1.0);
    const auto loaded = render (note, "0=0", 1.0, { "--load-state", preset.string() });
    // The loaded preset must be more than 6 dB quieter.
    EXPECT_LT (SignalAnalysis::rmsDb (loaded.left, at (0.3), at (1.0)),
               SignalAnalysis::rmsDb (startup.left, at (0.3), at (1.0)) - 6.0);
    // Note 69 an octave down is 220 Hz.
    EXPECT_NEAR (SignalAnalysis::frequency (loaded.left, rate, at (0.3), at (1.0)), 220.0, 1.0);
}

// Values far outside their ranges, stored in a sound two at a time on either
// side, with every oscillator and the noise at full level: the output stays
// finite, and a sound with ordinary values loaded afterwards plays its note.
TEST (Sound, ExtremeStoredValuesStayFiniteAndTheNextSoundPlays)
{
    const TemporaryFolder folder;
    // Writes a one-program preset into the temporary folder with a sawtooth sound, a fixed filter
    // cutoff and the given attributes appended, and returns its path.
    const auto writePreset = [&] (const std::string& name, const std::string& attributes)
    {
        const auto path = folder / (name + ".psorvikx");
        juce::File (path.string())
            .replaceWithText ("<kiv><programs><program dcosawenabled=\"1\" vcamode=\"1\" adsrsustain=\"1\" "
                              "filtercutoff=\"0.8\" maxpoly=\"1\" " +
                              attributes + "/></programs></kiv>");
        return path.string();
    };
    const auto ordinary = writePreset ("ordinary", "volume=\"0.5\"");

    // Six attributes paired with a < b make 15 pairs, and each pair gets 4 sign combinations.
    // Together with the two cases above, that is 62 cases and a 62-second render.
    const std::string gains[] = { "filterresonance", "dconoisevolume",        "dcosuboscvolume",
                                  "volume",          "controlvelocityvolume", "hpfvalue" };
    std::vector<std::string> cases { "filterresonance=\"2\" dconoisevolume=\"2\"",
                                     "filterresonance=\"1.5\" dconoisevolume=\"1\"" };
    for (size_t a = 0; a < std::size (gains); ++a)
        for (size_t b = a + 1; b < std::size (gains); ++b)
            for (const char* first : { "1e38", "-1e38" })
                for (const char* second : { "1e38", "-1e38" })
                    cases.push_back (gains[a] + "=\"" + first + "\" " + gains[b] + "=\"" + second + "\"");

    // Each case a second long: the extreme sound with a loud chord, then the
    // ordinary sound with one note from 0.55 s.
    std::vector<Event> events;
    std::vector<std::string> extra;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        // Case i fills seconds i to i + 1. Its extreme preset loads at i, and the ordinary one
        // loads at i + 0.5.
        const double start = (double) i;
        extra.push_back ("--load-state-at");
        // The argument has the form "seconds:path". std::to_string writes six decimals, for
        // example "3.000000:".
        extra.push_back (std::to_string (start) + ":" +
                         writePreset ("extreme" + std::to_string (i), "dcopulseenabled=\"1\" dcosuboscenabled=\"1\" "
                                                                      "dcosuboscvolume=\"1\" dconoisevolume=\"1\" " +
                                                                          cases[i]));
        extra.push_back ("--load-state-at");
        extra.push_back (std::to_string (start + 0.5) + ":" + ordinary);
        for (int note : { 36, 48, 55, 60, 64, 67 })
        {
            // The chord is played at velocity 64 from i + 0.01 s to i + 0.45 s, while the extreme
            // sound is loaded.
            events.push_back ({ start + 0.01, juce::MidiMessage::noteOn (1, note, (juce::uint8) 64) });
            events.push_back ({ start + 0.45, juce::MidiMessage::noteOff (1, note) });
        }
        // The single note from i + 0.55 s to i + 0.95 s falls in the ordinary half.
        events.push_back ({ start + 0.55, juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100) });
        events.push_back ({ start + 0.95, juce::MidiMessage::noteOff (1, 57) });
    }

    const auto r = render (events, "0=0", (double) cases.size(), extra);
    // This is an ASSERT because the iterator and index arithmetic below relies on exactly 48000
    // samples per case.
    ASSERT_EQ (r.left.size(), at ((double) cases.size()));
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const double start = (double) i;
        // The whole second of each case is copied out and checked, which covers both the extreme
        // half and the half after it.
        EXPECT_TRUE (SignalAnalysis::allFinite (
            std::vector<float> (r.left.begin() + (long) at (start), r.left.begin() + (long) at (start + 1.0))))
            << cases[i];
        // Late in the ordinary note, the level must exceed -40 dB, so the sound after an extreme
        // one still plays.
        EXPECT_GT (SignalAnalysis::rmsDb (r.left, at (start + 0.7), at (start + 0.95)), -40.0) << cases[i];
    }
    // The right channel is checked once over the whole render.
    EXPECT_TRUE (SignalAnalysis::allFinite (r.right));
}
