// The built plug-in formats, loaded and played in the headless host.

#include "BuiltFormat.h"
#include "HostProcess.h"
#include "ParameterTable.h"
#include "PluginInfo.h"
#include "RenderedAudio.h"
#include "TemporaryFolder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>

namespace
{
// Runs each built plug-in format through the headless host as a separate process and checks what
// it reports: identity, the parameter list, state round trips and damaged states, rendered audio
// and MIDI, and the symbols the binary exports. Each test runs once per BuiltFormat. The fixture
// asks the host for an "info" listing, which PluginInfo parses, and matches rows of ParameterTable
// to the host's parameters by index or, for LV2, by identifier. joinIndexes turns display names
// into the host's own indexes, so that --set and --skip address the same controls in every format.
const std::string lv2Uri = KIV_LV2_URI;
// LV2 parameter ids in the info listing are this prefix followed by the table's identifier, as
// find below builds them.
const std::string lv2IdPrefix = "des:" + lv2Uri + ":";

// The display names of the parameters the rule picks from the table.
std::vector<std::string> namesOf (bool (*chosen) (const ParameterInfo&))
{
    // Walks the whole table in index order, so names come back in table order; a rule that matches
    // nothing gives an empty list.
    std::vector<std::string> names;
    for (int i = 0; i < numParameters; ++i)
        if (chosen (ParameterTable::get (i)))
            names.push_back (ParameterTable::get (i).displayName);
    return names;
}

// Saved in no state: the placeholder, momentary triggers, MIDI learn and the ARP lock.
const auto unsavedNames = namesOf ([] (const ParameterInfo& p) { return p.attribute == nullptr; });

// The names a binary defines in its dynamic symbol table, as nm lists them.
std::vector<std::string> exportedSymbols (const std::string& binary)
{
    std::vector<std::string> names;
    // --defined-only leaves out imported symbols, and --format=posix puts the symbol name first on
    // each line, ending at the first space.
    const auto command = "nm -D --defined-only --format=posix '" + binary + "'";
    // The pclose deleter closes the pipe when the function returns.
    std::unique_ptr<FILE, int (*) (FILE*)> pipe (popen (command.c_str(), "r"), pclose);
    if (pipe == nullptr)
        throw std::runtime_error ("cannot run " + command);
    char line[4096];
    while (fgets (line, sizeof (line), pipe.get()) != nullptr)
        names.emplace_back (std::string (line).substr (0, std::string (line).find (' ')));
    return names;
}

bool isVst3ControllerStandIn (const PluginInfo::Parameter& parameter)
{
    // rfind from position 0 can only match at the start, so this is a prefix test: "MIDI CC 7"
    // matches, "Mod MIDI CC" does not.
    return parameter.name.rfind ("MIDI CC ", 0) == 0;
}

// Maps each display name to the index the host gave that parameter and joins them with commas,
// e.g. names at host indexes 3 and 12 give "3,12". An unknown name throws, which fails the calling
// test instead of sending a bad index to the host.
std::string joinIndexes (const PluginInfo& info, const std::vector<std::string>& names)
{
    std::string list;
    for (const auto& name : names)
    {
        const auto* parameter = info.findByName (name);
        if (parameter == nullptr)
            throw std::runtime_error ("no parameter named \"" + name + "\"");
        list += (list.empty() ? "" : ",") + std::to_string (parameter->index);
    }
    return list;
}
} // namespace

// Parameterised on BuiltFormat, so each TEST_P below runs once for every built format.
class PluginFormatTest : public testing::TestWithParam<BuiltFormat>
{
protected:
    const BuiltFormat& format() const { return GetParam(); }

    // Runs the host's info command; a non-zero exit is recorded as a failure, but the output is
    // still parsed and the test goes on with whatever was printed.
    PluginInfo loadInfo() const
    {
        const auto run = HostProcess::run ({ "info", format().path });
        EXPECT_EQ (run.exitCode, 0) << run.err;
        return PluginInfo::parse (run.out);
    }

    // LV2 hosts order parameters their own way; there a parameter is found by its symbol.
    const PluginInfo::Parameter* find (const PluginInfo& info, int index) const
    {
        if (format().name == "LV2")
            return info.findById (lv2IdPrefix + ParameterTable::get (index).identifier);
        // In the other formats the host's index must equal the table position; nullptr when no
        // parameter has it.
        for (const auto& parameter : info.parameters())
            if (parameter.index == index)
                return &parameter;
        return nullptr;
    }

    // Without the host's bypass switch and VST3's stand-ins for MIDI controllers.
    static std::vector<PluginInfo::Parameter> ownParameters (const PluginInfo& info)
    {
        // Keeps the host's order, so own[i] is the i-th plug-in parameter in the listing.
        std::vector<PluginInfo::Parameter> own;
        for (const auto& parameter : info.parameters())
            if (parameter.index != info.bypassIndex() && ! isVst3ControllerStandIn (parameter))
                own.push_back (parameter);
        return own;
    }
};

TEST_P (PluginFormatTest, LoadsWithItsIdentity)
{
    const auto info = loadInfo();

    // Format name, plug-in name and version come from BuiltFormat because they vary by format; the
    // remaining fields are the same for all.
    EXPECT_EQ (info.field ("format"), format().hostFormatName);
    EXPECT_EQ (info.field ("name"), format().pluginName);
    EXPECT_EQ (info.field ("descriptiveName"), "KIV Sorvik-V2 Plugin");
    EXPECT_EQ (info.field ("instanceName"), "KIV Sorvik-V2 Plugin");
    EXPECT_EQ (info.field ("manufacturer"), "KIV-Quillon Sound Works");
    EXPECT_EQ (info.field ("version"), format().version);
    EXPECT_EQ (info.field ("isInstrument"), "1");
    EXPECT_EQ (info.field ("inputChannels"), "2");
    EXPECT_EQ (info.field ("outputChannels"), "2");
    EXPECT_EQ (info.field ("acceptsMidi"), "1");
    EXPECT_EQ (info.field ("producesMidi"), "1");
    if (format().name == "LV2")
    {
        // Only LV2 reports an identifier fixed by the build, through KIV_LV2_URI.
        EXPECT_EQ (info.field ("identifier"), lv2Uri);
    }
}

TEST_P (PluginFormatTest, ShowsTheFiftySixParameters)
{
    const auto info = loadInfo();
    const auto own = ownParameters (info);
    // ASSERT stops the test on a wrong count, since the index loop below reads own[i] up to
    // numParameters.
    ASSERT_EQ (own.size(), (size_t) numParameters);

    // Every parameter with the name, start-up value and list text of the parameter table.
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& expected = ParameterTable::get (i);
        SCOPED_TRACE (expected.identifier);
        const auto* parameter = find (info, i);
        // A missing parameter aborts the test, because the checks below dereference it.
        ASSERT_NE (parameter, nullptr);
        // VST3 requires every parameter to have a title; elsewhere the LFO's invert switch has no name.
        EXPECT_EQ (parameter->name,
                   format().name == "VST3" && i == lfoinverted ? "LFO Polarity" : expected.displayName);
        // The host's value is parsed as a float, hence a tolerance instead of exact equality.
        EXPECT_NEAR (parameter->value, expected.startupValue, 1.0e-6);
        // Only list parameters are compared by text, and only where the format's host shows value
        // texts; the expected text is the table's text for the start-up value.
        if (format().showsValueTexts && expected.kind == ParameterKind::list)
        {
            EXPECT_EQ (parameter->text, ParameterTable::getValueText (i, expected.startupValue).toStdString());
        }
    }

    // The checks below rely on the host's order, which LV2 does not keep.
    if (format().name == "LV2")
        return;

    // Index formats keep the plug-in's order; VST3 IDs are the indexes, for good.
    for (int i = 0; i < numParameters; ++i)
    {
        // Host additions are removed from own, so the i-th entry must carry index i.
        EXPECT_EQ (own[(size_t) i].index, i);
        if (format().name == "VST3")
        {
            EXPECT_EQ (own[(size_t) i].id, std::to_string (i));
        }
    }
}

TEST_P (PluginFormatTest, HostAddsOnlyItsOwnControls)
{
    const auto info = loadInfo();
    const auto& all = info.parameters();
    // Counts every parameter whose name starts with "MIDI CC ", over the full unfiltered list.
    const auto standIns = (size_t) std::count_if (all.begin(), all.end(), isVst3ControllerStandIn);

    if (format().name == "VST3")
    {
        // A bypass after the plug-in's parameters, then 16 channels x 130 controllers.
        EXPECT_EQ (info.bypassIndex(), numParameters);
        // 16 × 130 = 2080 extra parameters, all of which ownParameters drops.
        EXPECT_EQ (standIns, (size_t) 16 * 130);
    }
    else if (format().name == "LV2")
    {
        // ASSERT first, because an index of -1 would read before the start of the list.
        ASSERT_GE (info.bypassIndex(), 0);
        EXPECT_EQ (all[(size_t) info.bypassIndex()].id, "sym:enabled");
        EXPECT_EQ (standIns, 0u);
    }
    else
    {
        // These formats print no bypassParameter field, which bypassIndex turns into -1.
        EXPECT_EQ (info.bypassIndex(), -1);
        EXPECT_EQ (standIns, 0u);
    }
    // The stated count covers everything listed, including the bypass and the "MIDI CC "
    // parameters.
    EXPECT_EQ (info.field ("parameterCount"), std::to_string (all.size()));
}

TEST_P (PluginFormatTest, StateRoundTripsIntoAFreshInstance)
{
    const auto info = loadInfo();
    // Wraps a single name, so index ("Cutoff") is that parameter's host index as a string.
    const auto index = [&] (const std::string& name) { return joinIndexes (info, { name }); };

    // Parameters with no saved attribute would not come back from a state, so the random cases
    // leave them unchanged.
    const auto skipped = joinIndexes (info, unsavedNames);

    // The first case sets seven chosen values, Volume with nine decimal places; the other two give
    // the remaining parameters random values from fixed seeds, so a failure can be rerun.
    const std::vector<std::vector<std::string>> cases {
        { "--set", index ("DCO LFO") + "=0.25," + index ("Cutoff") + "=0.3," + index ("Master Octave Transpose") +
                       "=0.2," + index ("LFO Waveform") + "=0.5," + index ("Voices") + "=1," + index ("Volume") +
                       "=0.123456789," + index ("Transpose") + "=0.7" },
        { "--random", "42", "--skip", skipped },
        { "--random", "20240607", "--skip", skipped },
    };

    for (const auto& options : cases)
    {
        std::vector<std::string> arguments { "roundtrip", format().path };
        arguments.insert (arguments.end(), options.begin(), options.end());
        // Traces the option and its argument: the whole value list for --set, the seed for
        // --random.
        SCOPED_TRACE (options[0] + " " + options[1]);

        const auto run = HostProcess::run (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.err;
        // A zero exit is not enough; the host must also print its roundtrip ok line.
        EXPECT_NE (run.out.find ("roundtrip\tok"), std::string::npos) << run.out;
    }
}

// Switching one sync source on switches the others off inside the plug-in,
// which then tells the host: after each change the host shows what the
// plug-in keeps, as a fresh instance given its state shows it.
TEST_P (PluginFormatTest, HostSeesTheSyncSourcesThePlugInKeeps)
{
    const auto info = loadInfo();
    const auto channel16 = joinIndexes (info, { "MIDI Channel 16 Trigger" });
    const auto clock = joinIndexes (info, { "MIDI Clock Trigger" });
    const auto host = joinIndexes (info, { "Host Sync" });

    // changes grows by one entry per pass, so the five runs apply the first 1, 2, 3, 4 and 5
    // changes in order, and the fifth sends host=1, clock=0.7, channel16=0.3, host=0.2,
    // channel16=1.
    std::string changes;
    for (const auto& change : { host + "=1", clock + "=0.7", channel16 + "=0.3", host + "=0.2", channel16 + "=1" })
    {
        changes += (changes.empty() ? "" : ",") + change;
        SCOPED_TRACE (changes);
        const auto run = HostProcess::run ({ "roundtrip", format().path, "--set", changes });
        EXPECT_EQ (run.exitCode, 0) << run.err;
        EXPECT_NE (run.out.find ("roundtrip\tok"), std::string::npos) << run.out;
    }
}

TEST_P (PluginFormatTest, RoundTripReportsAValueTheStateLoses)
{
    const auto info = loadInfo();
    // Sets the "--" parameter to 1, a value the state is expected not to bring back.
    const auto run = HostProcess::run ({ "roundtrip", format().path, "--set", joinIndexes (info, { "--" }) + "=1" });

    // Exit code 3 marks a lost value, and stderr must name the parameter and the value between
    // tabs.
    EXPECT_EQ (run.exitCode, 3);
    EXPECT_NE (run.err.find ("\t--\t1 "), std::string::npos) << run.err;
}

// Every single-bit fault in the end of a saved state, where the format
// wrappers keep their own data after the plug-in's, is survived.
TEST_P (PluginFormatTest, SurvivesEachBitOfItsStateTurnedOver)
{
    // 96 bytes at the end of the state, each with its 8 bits turned over one at a time, gives 96 ×
    // 8 = 768 damaged states, the count the host must report.
    const auto run = HostProcess::run ({ "damage", format().path, "--bytes", "96" });
    EXPECT_EQ (run.exitCode, 0) << run.err;
    EXPECT_NE (run.out.find ("damage\tok\t768 states"), std::string::npos) << run.out;
}

TEST_P (PluginFormatTest, DemoPhraseIsAudible)
{
    const TemporaryFolder folder;
    const auto wav = folder / "demo.wav";

    // Only the presence of the realTimeFactor line is checked, not its value.
    const auto run = HostProcess::run ({ "render", format().path, "--phrase", "demo", "--out", wav.string() });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_NE (run.out.find ("realTimeFactor\t"), std::string::npos) << run.out;

    const RenderedAudio audio (wav);
    // The default render is 32-bit float, 48 kHz stereo; any NaN or infinity fails, and an RMS
    // above -60 dB shows the output is not silent.
    EXPECT_TRUE (audio.floatingPoint);
    EXPECT_EQ (audio.bitsPerSample, 32);
    EXPECT_EQ (audio.sampleRate, 48000.0);
    EXPECT_EQ (audio.samples.getNumChannels(), 2);
    EXPECT_EQ (audio.samples.getNumSamples(), 4 * 48000); // three seconds of notes and one of release
    EXPECT_EQ (audio.countNonFinite(), 0);
    EXPECT_GT (audio.rmsDecibels(), -60.0);
}

TEST_P (PluginFormatTest, RendersWithTransportOfflineAndIn24Bits)
{
    const TemporaryFolder folder;
    const auto wav = folder / "chord12.wav";
    const auto midiOut = folder / "midi-out.txt";

    // Every option differs from the demo render: 44.1 kHz, 100-sample blocks, 1.5 s, 24-bit
    // integer output, a 140 BPM transport, offline processing and MIDI output written to a file.
    const auto run = HostProcess::run ({ "render", format().path, "--phrase", "chord12", "--rate", "44100", "--block",
                                         "100", "--length", "1.5", "--bits", "24", "--tempo", "140", "--offline",
                                         "--midi-out", midiOut.string(), "--out", wav.string() });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const RenderedAudio audio (wav);
    EXPECT_FALSE (audio.floatingPoint);
    EXPECT_EQ (audio.bitsPerSample, 24);
    EXPECT_EQ (audio.sampleRate, 44100.0);
    // 1.5 s × 44100 = 66150 samples, which is 661.5 blocks of 100, so the expected length is the
    // exact duration and not a multiple of the block size.
    EXPECT_EQ (audio.samples.getNumSamples(), 66150);
    EXPECT_GT (audio.rmsDecibels(), -60.0);
    // Only the existence of the MIDI file is checked here.
    EXPECT_TRUE (std::filesystem::exists (midiOut));
}

TEST_P (PluginFormatTest, SavedStateFileRestoresTheSound)
{
    const auto info = loadInfo();
    const TemporaryFolder folder;
    const auto state = folder / "state";
    // Each render plays the same "mono" phrase, so the three files can differ only through
    // parameter state.
    const auto render = [&] (const std::string& name, std::vector<std::string> options)
    {
        const auto wav = folder / name;
        std::vector<std::string> arguments { "render", format().path, "--phrase", "mono", "--out", wav.string() };
        arguments.insert (arguments.end(), options.begin(), options.end());
        const auto run = HostProcess::run (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.err;
        return RenderedAudio (wav);
    };

    const auto changed = joinIndexes (info, { "Cutoff" }) + "=0.35," + joinIndexes (info, { "Resonance" }) + "=0.6";
    // This render must come first: it writes the state file that the next render loads.
    const auto set = render ("set.wav", { "--set", changed, "--save-state", state.string() });
    const auto restored = render ("restored.wav", { "--load-state", state.string() });
    const auto startup = render ("startup.wav", {});

    ASSERT_EQ (set.samples.getNumSamples(), restored.samples.getNumSamples());
    ASSERT_EQ (set.samples.getNumSamples(), startup.samples.getNumSamples());
    // Counts samples that are not exactly equal, over all channels, so any difference at all is
    // caught.
    int differingFromRestored = 0;
    int differingFromStartup = 0;
    for (int ch = 0; ch < set.samples.getNumChannels(); ++ch)
    {
        for (int i = 0; i < set.samples.getNumSamples(); ++i)
        {
            differingFromRestored += set.samples.getSample (ch, i) != restored.samples.getSample (ch, i) ? 1 : 0;
            differingFromStartup += set.samples.getSample (ch, i) != startup.samples.getSample (ch, i) ? 1 : 0;
        }
    }
    EXPECT_EQ (differingFromRestored, 0);
    EXPECT_GT (differingFromStartup, 0) << "the changed parameters made no difference";
}

TEST_P (PluginFormatTest, HostSyncedArpeggiatorFollowsTheTransportAndSendsMidi)
{
    const auto info = loadInfo();
    // Arpeggiator on and synced to the host with its rate at 0.5, so note timing should follow the
    // --tempo given to each render.
    const auto settings = joinIndexes (info, { "ARP Enabled" }) + "=1," + joinIndexes (info, { "ARP Sync" }) + "=1," +
                          joinIndexes (info, { "Host Sync" }) + "=1," + joinIndexes (info, { "ARP Rate" }) + "=0.5";
    const TemporaryFolder folder;

    // Renders the chord phrase at the given tempo and counts the note-ons in the MIDI the plug-in
    // sent.
    const auto notesSentAt = [&] (const std::string& tempo)
    {
        // One MIDI file per tempo keeps the two runs apart; the audio file is shared and
        // overwritten.
        const auto midiOut = folder / ("midi-out-" + tempo + ".txt");
        const auto run =
            HostProcess::run ({ "render", format().path, "--phrase", "chord", "--set", settings, "--tempo", tempo,
                                "--midi-out", midiOut.string(), "--out", (folder / "arp.wav").string() });
        EXPECT_EQ (run.exitCode, 0) << run.err;

        // sample<TAB>seconds<TAB>hex bytes<TAB>description
        std::ifstream lines (midiOut);
        std::string line;
        long previousSample = -1;
        int noteOns = 0;
        while (std::getline (lines, line))
        {
            const long sample = std::stol (line.substr (0, line.find ('\t')));
            // Events must come in non-decreasing sample order.
            EXPECT_GE (sample, previousSample) << line;
            previousSample = sample;
            // The hex bytes begin after the second tab.
            const auto bytes = line.substr (line.find ('\t', line.find ('\t') + 1) + 1);
            // A first hex digit of 9 is a note-on status; with two digits per byte and one
            // separator, characters 6–7 are the velocity, and a note-on at velocity 00 acts as a
            // note-off and is not counted. "90 39 64" adds 1.
            noteOns += bytes[0] == '9' && bytes.substr (6, 2) != "00" ? 1 : 0;
        }
        return noteOns;
    };

    const int slow = notesSentAt ("60");
    const int fast = notesSentAt ("240");
    EXPECT_GT (slow, 0);
    // Four times the tempo should give about four times the notes; requiring more than three times
    // leaves slack below the ideal.
    EXPECT_GT (fast, 3 * slow);
}

TEST_P (PluginFormatTest, RendersAStandardMidiFileOnItsTempoMap)
{
    const TemporaryFolder folder;
    const auto midiPath = folder / "note.mid";
    const auto wav = folder / "note.wav";

    // One beat at 60 beats per minute: a second, where the default tempo would make it half.
    juce::MidiMessageSequence track;
    // 1,000,000 microseconds per quarter note is 60 BPM; at 960 ticks per quarter, the note-off at
    // tick 960 comes one beat, one second, after the note-on.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 0.0);
    track.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 57), 960.0);
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (960);
    midiFile.addTrack (track);
    {
        // Scoped so that the stream is flushed and closed before the host reads the file.
        juce::FileOutputStream stream (juce::File (midiPath.string()));
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (midiFile.writeTo (stream));
    }

    const auto run = HostProcess::run ({ "render", format().path, "--midi", midiPath.string(), "--out", wav.string() });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const RenderedAudio audio (wav);
    EXPECT_EQ (audio.samples.getNumSamples(), 2 * 48000); // the note and a second of release
    EXPECT_EQ (audio.countNonFinite(), 0);
    EXPECT_GT (audio.rmsDecibels(), -60.0);
}

// A host rate that single precision cannot hold is still one rate: a held
// chord keeps its level, and no parameter is announced to the host while
// nothing changes (VST3 hosts see announcements from the audio thread only
// in their controller, which JUCE's host does not report).
TEST_P (PluginFormatTest, OddSampleRatesKeepAHeldChord)
{
    const auto info = loadInfo();
    const TemporaryFolder folder;
    // Returns the RMS level of the last half second of a 1.5 s chord that Sustain at 1 keeps
    // sounding.
    const auto heldLevel = [&] (const std::string& rate)
    {
        SCOPED_TRACE (rate);
        const auto wav = folder / ("chord-" + rate + ".wav");
        const auto run =
            HostProcess::run ({ "render", format().path, "--phrase", "chord", "--rate", rate, "--length", "1.5",
                                "--set", joinIndexes (info, { "Sustain" }) + "=1", "--out", wav.string() });
        EXPECT_EQ (run.exitCode, 0) << run.err;
        // The host must report zero notifications over the whole render.
        EXPECT_NE (run.out.find ("hostNotifications\t0\n"), std::string::npos) << run.out;
        const RenderedAudio audio (wav);
        // Measures from half a second before the end: at 48000 Hz, 1.5 s gives 72000 samples and
        // the window starts at 72000 - 24000 = 48000.
        return audio.rmsDecibels (audio.samples.getNumSamples() - (int) (0.5 * audio.sampleRate));
    };

    // The 48 kHz level is the reference; it must be above -30 dB, and each odd rate must come
    // within 1 dB of it.
    const double level = heldLevel ("48000");
    EXPECT_GT (level, -30.0);
    for (const std::string rate : { "48000.1", "44100.3" })
        EXPECT_NEAR (heldLevel (rate), level, 1.0) << rate;
}

// The binary exports its format's entry points and nothing of its own code,
// so that plug-ins sharing a host process never bind to each other's classes.
TEST_P (PluginFormatTest, ExportsOnlyItsEntryPoints)
{
    auto exported = exportedSymbols (format().binary);
    // Both lists are sorted, so order does not matter, but a duplicate, extra or missing name
    // does.
    std::sort (exported.begin(), exported.end());
    auto expected = format().entryPoints;
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (exported, expected);
}

// Names each instance after its format, so the VST3 run shows as
// Built/PluginFormatTest.LoadsWithItsIdentity/VST3.
INSTANTIATE_TEST_SUITE_P (Built, PluginFormatTest, testing::ValuesIn (BuiltFormat::all()),
                          [] (const testing::TestParamInfo<BuiltFormat>& param) { return param.param.name; });
