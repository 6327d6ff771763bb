// LV2 hosting: symbols and state, loading by URI, and the peer synthesizer.

#include "BuiltFormat.h"
#include "FileContents.h"
#include "HostProcess.h"
#include "ParameterIndex.h"
#include "PluginInfo.h"
#include "RenderedAudio.h"
#include "TemporaryFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace
{
// kiv-host's info reports each LV2 parameter's ID as this prefix followed by its symbol.
const std::string lv2Uri = KIV_LV2_URI;
const std::string lv2IdPrefix = "des:" + lv2Uri + ":";
// Needs no bundle of this project; the test that uses it is skipped when the host cannot load this
// URI.
const std::string peerUri = "http://zynaddsubfx.sourceforge.net";

// A set, so repeated symbols count once; the parameter-symbols test relies on that to find
// duplicates.
std::set<std::string> lv2Symbols (const PluginInfo& info)
{
    std::set<std::string> symbols;
    for (const auto& parameter : info.parameters())
        if (parameter.id.rfind (lv2IdPrefix, 0) == 0)
            symbols.insert (parameter.id.substr (lv2IdPrefix.size()));
    return symbols;
}

// The plug-in's state document inside a state the LV2 host saved: JUCE's LV2
// wrapper stores the plug-in's state bytes as a base64 string property.
std::unique_ptr<juce::XmlElement> stateDocument (const std::filesystem::path& savedState)
{
    // Takes the first quoted value that follows a ":StateString>" property in the saved Turtle
    // file.
    const std::regex stateString (":StateString>\\s*\"([^\"]*)\"");
    std::smatch match;
    const auto content = FileContents::of (savedState);
    if (! std::regex_search (content, match, stateString))
        return nullptr;

    juce::MemoryBlock bytes;
    // No match or bad base64 gives nullptr, which the caller asserts against.
    if (! bytes.fromBase64Encoding (match[1].str()))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
}
} // namespace

TEST (Lv2Hosting, ParameterSymbolsAreTheStateAttributeNames)
{
    const auto info = PluginInfo::parse (HostProcess::run ({ "info", BuiltFormat::lv2().path }).out);
    const auto symbols = lv2Symbols (info);

    // Counted apart from the set, because the set hides repeats: 40 prefixed IDs with one repeat
    // would give 39 symbols.
    size_t withPrefix = 0;
    for (const auto& parameter : info.parameters())
        withPrefix += parameter.id.rfind (lv2IdPrefix, 0) == 0 ? 1 : 0;
    EXPECT_EQ (withPrefix, (size_t) numParameters);
    EXPECT_EQ (symbols.size(), withPrefix) << "symbols are not unique";
    for (const auto& symbol : symbols)
        EXPECT_TRUE (std::regex_match (symbol, std::regex ("[A-Za-z][A-Za-z0-9_]*"))) << symbol;

    const TemporaryFolder folder;
    const auto statePath = folder / "state.ttl";
    // roundtrip with --save-state writes the state the LV2 host saved to this file.
    const auto run = HostProcess::run ({ "roundtrip", BuiltFormat::lv2().path, "--save-state", statePath.string() });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto document = stateDocument (statePath);
    ASSERT_NE (document, nullptr);
    // Parameter values are attributes of programs/program; each lookup is asserted because a
    // missing level would make the next one dereference null.
    const auto* programs = document->getChildByName ("programs");
    ASSERT_NE (programs, nullptr);
    const auto* program = programs->getChildByName ("program");
    ASSERT_NE (program, nullptr);

    std::set<std::string> attributes;
    for (int i = 0; i < program->getNumAttributes(); ++i)
        attributes.insert (program->getAttributeName (i).toStdString());
    // These two attributes name the program and belong to no parameter.
    attributes.erase ("path");
    attributes.erase ("programname");

    // Symbols with no attribute are collected and compared as a whole below, while every attribute
    // must match exactly one symbol.
    std::set<std::string> notInState;
    for (const auto& symbol : symbols)
        if (attributes.count (symbol) == 0)
            notInState.insert (symbol);
    for (const auto& attribute : attributes)
        EXPECT_EQ (symbols.count (attribute), 1u) << "no LV2 parameter for state attribute " << attribute;

    // The placeholder, momentary triggers, MIDI learn and the ARP lock have IDs but no place in the state.
    EXPECT_EQ (notInState,
               (std::set<std::string> { "placeholder", "lfomanualtrigger", "arpsettingslock", "midilearn", "panic" }));
}

TEST (Lv2Hosting, LoadsByUriFromAnLv2SearchPath)
{
    const auto bundleFolder = std::filesystem::path (BuiltFormat::lv2().path).parent_path();
    // The bundle's parent folder is the search path, so the plug-in is found by its URI alone.
    const auto run = HostProcess::run ({ "info", lv2Uri, "--lv2-path", bundleFolder.string() });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto info = PluginInfo::parse (run.out);
    EXPECT_EQ (info.field ("identifier"), lv2Uri);
    EXPECT_EQ (info.field ("name"), "KIV Sorvik-V2 Plugin");
}

TEST (Lv2Hosting, UnknownUriFailsToLoad)
{
    const auto run = HostProcess::run ({ "info", "https://kiv-quillon.example/plugins/none" });
    // Exit code 2 is the host's answer for a plug-in it cannot load; the peer test uses the same
    // code to decide on skipping.
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_FALSE (run.err.empty());
}

TEST (Lv2Hosting, PeerSynthesizerRendersByUri)
{
    if (HostProcess::run ({ "info", peerUri }).exitCode == 2)
        GTEST_SKIP() << "the peer synthesizer's LV2 bundle is not installed";

    const TemporaryFolder folder;
    const auto wav = folder / "peer.wav";
    // One second of the chord phrase, rendered to a WAV.
    const auto run =
        HostProcess::run ({ "render", peerUri, "--phrase", "chord", "--length", "1", "--out", wav.string() });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_NE (run.out.find ("realTimeFactor\t"), std::string::npos);

    const RenderedAudio audio (wav);
    EXPECT_EQ (audio.countNonFinite(), 0);
    // Above -60 dB RMS, so the peer really sounded rather than rendering near silence.
    EXPECT_GT (audio.rmsDecibels(), -60.0);
}
