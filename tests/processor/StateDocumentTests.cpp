/*
 * Tests how the processor core writes its state as a `kiv` XML document and reads it back. Each
 * test gets a fresh `ProcessorHarness`, which it sets up through parameter and program calls. It
 * then either writes state or loads a document built by `document()` or packed into a binary
 * chunk, and checks the result. Together the tests pin down the attribute layout and number
 * formatting, range clamping and version remapping, the arp settings lock, program selection,
 * merging of the controller map, and the rule that unreadable input leaves the state untouched.
 */
#include "ParameterTable.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

// Silences deprecated-declarations warnings for the tests below; the matching END macro closes the
// region at the end of the file.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// Builds a minimal document with one program. For example, document ("volume=\"1\"") yields <kiv
// ><programs><program volume="1"/></programs></kiv>. `rootAttributes` go on the root and `extra`
// is appended after the programs element. `parseXML` returns null if the text does not parse.
std::unique_ptr<juce::XmlElement> document (const juce::String& programAttributes,
                                            const juce::String& rootAttributes = {}, const juce::String& extra = {})
{
    return juce::parseXML ("<kiv " + rootAttributes + "><programs><program " + programAttributes + "/></programs>" +
                           extra + "</kiv>");
}

// Each test gets its own harness, so state set in one test never carries into another.
struct StateFixture : public ::testing::Test
{
    KivCore& core() { return harness.core(); }
    ProcessorHarness harness;
};
} // namespace

TEST_F (StateFixture, WrittenDocumentLayout)
{
    core().setParameter (filtercutoff, 0.6f);
    core().setParameter (volume, 1.0f);
    core().setParameter (filterresonance, 0.0f);
    const auto root = core().createStateXml ("Bright Lead");

    EXPECT_EQ (root.getTagName(), "kiv");
    EXPECT_EQ (root.getAttributeName (0), "curprogram");
    EXPECT_EQ (root.getAttributeValue (0), "0");
    // The second root attribute is the double nearest 1.1, printed to 20 significant digits, so
    // the written text is 1.1000000000000000888 rather than 1.1.
    EXPECT_EQ (root.getAttributeValue (1), "1.1000000000000000888");
    ASSERT_EQ (root.getNumChildElements(), 2);
    EXPECT_EQ (root.getChildElement (0)->getTagName(), "programs");
    EXPECT_EQ (root.getChildElement (1)->getTagName(), "midimap");
    EXPECT_EQ (core().getCurrentProgramName(), "Bright Lead");

    const auto* program = root.getChildElement (0)->getChildElement (0);
    // 53 attributes are expected: path and programname come first, followed by the 51 parameter
    // attributes checked in order below.
    ASSERT_EQ (program->getNumAttributes(), 53);
    EXPECT_EQ (program->getAttributeName (0), "path");
    EXPECT_EQ (program->getAttributeName (1), "programname");
    EXPECT_EQ (program->getStringAttribute ("programname"), "Bright Lead");
    const char* const order[] = {
        "dcolfovalue",
        "dcopwmvalue",
        "dcopwmmode",
        "dcopulseenabled",
        "dcosawenabled",
        "dcosuboscenabled",
        "dcosuboscvolume",
        "dconoisevolume",
        "hpfvalue",
        "filtercutoff",
        "filterresonance",
        "filterenvelopemode",
        "filterenvelopevalue",
        "filtermodulationvalue",
        "filterkeyboardvalue",
        "volume",
        "masterfinetune",
        "octavetranspose",
        "vcamode",
        "adsrattack",
        "adsrdecay",
        "adsrsustain",
        "adsrrelease",
        "lforate",
        "lfodelaytime",
        "lfotriggermode",
        "lfowaveform",
        "lfoinverted",
        "chorus1enable",
        "chorus2enable",
        "controlvelocityvolume",
        "controlvelocityenvelope",
        "controlbenderfilter",
        "controlbenderdco",
        "portamentointensity",
        "portamentomode",
        "portamentopoly",
        "arpenabled",
        "arpsyncenabled",
        "arpmode",
        "arprange",
        "arprate",
        "arpsyncmode",
        "voicehold",
        "miditriggerarp16sync",
        "midiclocksync",
        "hostsync",
        "maxpoly",
        "keytranspose",
        "lfomanualtriggerenabled",
        "arpspecialmode",
    };
    for (int i = 0; i < 51; ++i)
        EXPECT_EQ (program->getAttributeName (i + 2), order[i]) << i;
    // The float 0.6f is exactly 0.60000002384185791015625, which rounds to 20 significant digits
    // as the expected text. Whole values such as 1 and 0 are written without a decimal part.
    EXPECT_EQ (program->getStringAttribute ("filtercutoff"), "0.60000002384185791016");
    EXPECT_EQ (program->getStringAttribute ("volume"), "1");
    EXPECT_EQ (program->getStringAttribute ("filterresonance"), "0");
    EXPECT_EQ (program->getStringAttribute ("masterfinetune"), "0.5");
    EXPECT_EQ (program->getChildElement (0)->getTagName(), "tuningtable");
    EXPECT_EQ (program->getChildElement (1)->getTagName(), "voicetunings");
}

TEST_F (StateFixture, RoundTripIntoASecondInstance)
{
    // A fixed seed makes the random parameter values the same on every run.
    juce::Random random (7);
    for (int i = 0; i < numParameters; ++i)
        if (i != panic && i != miditriggerarp16sync && i != midiclocksync)
            core().getProgram().setParameter (i, random.nextFloat());
    core().setCurrentProgram (0);
    core().setCurrentProgramPath ("/presets/Lead/Bright.psorvikx");
    core().changeProgramName (0, "Bright");
    core().getEngineParameters().tuningTable[60] = 60.25f;
    core().getVoiceTuningTable()[2].setDetune (0.8f);
    core().getProgram().setMidiMapEntry (20, filtercutoff);
    core().getProgram().setMidiMapEntry (0, volume);

    juce::MemoryBlock state, again;
    // Both state getters must produce byte-identical chunks for a single-program state.
    core().getStateInformation (state);
    core().getCurrentProgramStateInformation (again);
    EXPECT_EQ (state, again);

    ProcessorHarness second;
    second.core().setStateInformation (state.getData(), (int) state.getSize());
    // Only parameters that have an attribute name are stored, so only those are compared.
    for (int i = 0; i < numParameters; ++i)
        if (ParameterTable::get (i).attribute != nullptr)
        {
            EXPECT_EQ (second.core().getParameter (i), core().getParameter (i)) << i;
        }
    EXPECT_EQ (second.core().getCurrentProgramName(), "Bright");
    EXPECT_EQ (second.core().getCurrentProgramPath(), "/presets/Lead/Bright.psorvikx");
    EXPECT_EQ (second.core().getEngineParameters().tuningTable[60], 60.25f);
    EXPECT_EQ (second.core().getVoiceTuningTable()[2].detuneOffset, core().getVoiceTuningTable()[2].detuneOffset);
    EXPECT_EQ (second.core().getProgram().getMidiMapEntry (20), filtercutoff);
    // Controller 0 is written but never read back.
    EXPECT_EQ (second.core().getProgram().getMidiMapEntry (0), 0);
}

TEST_F (StateFixture, MissingAttributesTakeTheirDefaults)
{
    // An empty program element and no name argument leave every value at its default, and the
    // program name becomes "Not Saved".
    core().restoreStateFromXml (document ("").get(), {});
    EXPECT_EQ (core().getCurrentProgramName(), "Not Saved");
    const std::pair<int, float> defaults[] = { { filtercutoff, 1.0f },   { volume, 0.5f },   { octavetranspose, 0.5f },
                                               { maxpoly, 0.45f },       { arprate, 0.5f },  { dcosawenabled, 0.0f },
                                               { lfotriggermode, 0.0f }, { adsrdecay, 0.0f } };
    for (const auto& [index, value] : defaults)
        EXPECT_EQ (core().getParameter (index), value) << index;
    // The stored default of 0.45 for maxpoly displays as 6.
    EXPECT_EQ (core().getParameterText (maxpoly), "6");
}

// Numbers are read as far as their text is one, into the 0 to 1 that hosts
// expect of a parameter; non-finite ones count as missing. Exponents too long
// for an int read as zero or infinity.
TEST_F (StateFixture, NumbersAreReadIntoTheParameterRange)
{
    // Traced against the default of 1 for filtercutoff: "2" clamps to 1 and "-1" to 0. "0.25xyz"
    // reads its leading number. "abc" and "--1" read as 0. "inf", "nan", "1e4500000001" and
    // "-5e99999999999" are all non-finite, so they count as missing and fall back to 1.
    // "1e-4500000001" underflows to 0.
    const std::pair<const char*, float> cases[] = {
        { "0.25", 0.25f },
        { "0", 0.0f },
        { "1", 1.0f },
        { "2", 1.0f },
        { "-1", 0.0f },
        { "1e30", 1.0f },
        { "3.4e38", 1.0f },
        { "-3.4e38", 0.0f },
        { "-0", 0.0f },
        { "0.25xyz", 0.25f },
        { "abc", 0.0f },
        { "inf", 1.0f },
        { "nan", 1.0f },
        { " +0.5", 0.5f },
        { "--1", 0.0f },
        { "1e-4500000001", 0.0f },
        { "1e4500000001", 1.0f },
        { "-5e99999999999", 1.0f },
    };
    for (const auto& [text, value] : cases)
    {
        // Each case loads a fresh document, so the value checked comes only from that case's text.
        core().restoreStateFromXml (document ("filtercutoff=\"" + juce::String (text) + "\"").get(), {});
        EXPECT_EQ (core().getParameter (filtercutoff), value) << text;
    }

    // An attribute that differs in case is not the parameter's.
    core().restoreStateFromXml (document ("Volume=\"0.9\"").get(), {});
    // A missing volume attribute leaves volume at its default of 0.5.
    EXPECT_EQ (core().getParameter (volume), 0.5f);

    // Every parameter the host reads stays within 0 to 1, also through the state chunk.
    juce::String attributes;
    // Even-indexed parameters get a huge negative value and odd ones a huge positive value. This
    // drives every stored parameter to one end of the range through `setStateInformation`.
    for (int i = 0; i < numParameters; ++i)
        if (ParameterTable::get (i).attribute != nullptr)
            attributes << ParameterTable::get (i).attribute << "=\"" << (i % 2 == 0 ? "-3.4e38" : "1e30") << "\" ";
    juce::MemoryBlock chunk;
    // The version 1 root attribute makes this an old document, which triggers the special-mode
    // remapping checked below.
    juce::AudioProcessor::copyXmlToBinary (*document (attributes, "version=\"1\""), chunk);
    core().setStateInformation (chunk.getData(), (int) chunk.getSize());
    for (int i = 0; i < numParameters; ++i)
    {
        EXPECT_GE (core().getParameter (i), 0.0f) << i;
        EXPECT_LE (core().getParameter (i), 1.0f) << i;
    }
    // An old document's special mode is brought into range before it is mapped.
    EXPECT_EQ (core().getParameter (arpspecialmode), 2.0f / 3.0f);
}

TEST_F (StateFixture, OlderDocumentsKnowThreeSpecialModes)
{
    struct Case
    {
        const char* version;
        float stored, loaded;
    };
    // With no version or version 1, the stored values 0.2, 0.5 and 1 load as 0, 1/3 and 2/3. From
    // version 1.1 on, the value loads exactly as stored.
    const Case cases[] = { { nullptr, 0.5f, 1.0f / 3.0f }, { "1", 1.0f, 2.0f / 3.0f }, { "1", 0.2f, 0.0f },
                           { "1.1", 0.5f, 0.5f },          { "1.1", 1.0f, 1.0f },      { "2", 0.2f, 0.2f } };
    for (const auto& c : cases)
    {
        // A null version leaves the root without any version attribute.
        const juce::String root =
            c.version != nullptr ? "version=\"" + juce::String (c.version) + "\"" : juce::String();
        core().restoreStateFromXml (document ("arpspecialmode=\"" + juce::String (c.stored) + "\"", root).get(), {});
        EXPECT_EQ (core().getParameter (arpspecialmode), c.loaded)
            << (c.version ? c.version : "none") << " " << c.stored;
    }
}

TEST_F (StateFixture, ArpSettingsLockKeepsTheArpeggiator)
{
    const int kept[] = { arpenabled,           arpsyncenabled, arpmode,  arprange,    arprate,       voicehold,
                         miditriggerarp16sync, midiclocksync,  hostsync, arpsyncmode, arpspecialmode };
    // The lock and MIDI learn are set first, and arpmode and arpspecialmode get values distinct
    // from the document's 1, so any overwrite would show.
    core().setParameter (arpsettingslock, 1.0f);
    core().setParameter (midilearn, 1.0f);
    core().setParameter (arpmode, 0.5f);
    core().setParameter (arpspecialmode, 0.5f);
    core().setParameter (placeholder, 0.3f);

    juce::String attributes;
    // Every parameter that has an attribute name is set to 1 in the document.
    for (int i = 0; i < numParameters; ++i)
        if (const auto* name = ParameterTable::get (i).attribute)
            attributes << name << "=\"1\" ";
    core().restoreStateFromXml (document (attributes).get(), {});

    // While the lock is on, none of the arpeggiator parameters take the document's value. The
    // others, such as filtercutoff and chorus2enable, do.
    for (int i : kept)
        EXPECT_NE (core().getParameter (i), 1.0f) << i;
    EXPECT_EQ (core().getParameter (arpmode), 0.5f);
    EXPECT_EQ (core().getParameter (arpspecialmode), 0.5f);
    EXPECT_EQ (core().getParameter (filtercutoff), 1.0f);
    EXPECT_EQ (core().getParameter (chorus2enable), 1.0f);
    // Never touched by a load: 0, the lock itself and MIDI learn; always cleared: 28 and 45.
    EXPECT_EQ (core().getParameter (placeholder), 0.3f);
    EXPECT_EQ (core().getParameter (arpsettingslock), 1.0f);
    EXPECT_EQ (core().getParameter (midilearn), 1.0f);
    EXPECT_EQ (core().getParameter (lfomanualtrigger), 0.0f);
    EXPECT_EQ (core().getParameter (panic), 0.0f);
}

TEST_F (StateFixture, CurrentProgramSelection)
{
    const std::pair<const char*, const char*> cases[] = {
        { "2", "third" }, { "3", "first" }, { "0", "first" }, { "-1", "first" }, { "1", "second" }
    };
    for (const auto& [curprogram, expected] : cases)
    {
        // The root tag is uppercase here and still loads, whereas a root named `other` is rejected
        // in the unreadable-documents test.
        const auto xml =
            juce::parseXML ("<KIV curprogram=\"" + juce::String (curprogram) +
                            "\"><programs><program programname=\"first\"/><program programname=\"second\"/>"
                            "<program programname=\"third\"/></programs></KIV>");
        // An index of 3 or -1 falls outside the three programs, and the load picks the first
        // program.
        core().restoreStateFromXml (xml.get(), {});
        EXPECT_EQ (core().getCurrentProgramName(), expected) << curprogram;
    }
    // A name argument overrides the document's.
    core().restoreStateFromXml (document ("programname=\"inside\"").get(), "outside");
    EXPECT_EQ (core().getCurrentProgramName(), "outside");
}

TEST_F (StateFixture, PathIsTakenOnlyIntoAnEmptyRecord)
{
    // The first load fills the empty path. The second finds the path already set and keeps
    // /a.psorvikx.
    core().restoreStateFromXml (document ("path=\"/a.psorvikx\"").get(), {});
    EXPECT_EQ (core().getCurrentProgramPath(), "/a.psorvikx");
    core().restoreStateFromXml (document ("path=\"/b.psorvikx\"").get(), {});
    EXPECT_EQ (core().getCurrentProgramPath(), "/a.psorvikx");
}

TEST_F (StateFixture, ControllerMapIsMerged)
{
    auto& program = core().getProgram();
    // This entry is set before the load and must survive it, since loading merges into the map
    // rather than replacing it.
    program.setMidiMapEntry (20, filtercutoff);
    core().restoreStateFromXml (
        document ("", {},
                  "<midimap><map param=\"12\" controllernumber=\"7\"/><map param=\"3\" controllernumber=\"0\"/>"
                  "<map param=\"3\" controllernumber=\"256\"/><map param=\"5\"/><map controllernumber=\"9\"/>"
                  "<map param=\"99\" controllernumber=\"30\"/></midimap>")
            .get(),
        {});
    // Loaded entries: controller 7 maps to 12, and controller 30 maps to 99. Entries for
    // controller 0, for 256, or with either attribute missing leave their slots at 0.
    EXPECT_EQ (program.getMidiMapEntry (20), filtercutoff);
    EXPECT_EQ (program.getMidiMapEntry (7), 12);
    EXPECT_EQ (program.getMidiMapEntry (0), 0);
    EXPECT_EQ (program.getMidiMapEntry (9), 0);
    EXPECT_EQ (program.getMidiMapEntry (30), 99);

    juce::XmlElement root ("kiv");
    program.clearMidiMap();
    program.setMidiMapEntry (20, filtercutoff);
    // Written entries name the parameter index, so filtercutoff at controller 20 appears as
    // param="10".
    program.createMidiMapXml (root);
    EXPECT_EQ (root.getChildElement (0)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<midimap><map param=\"10\" controllernumber=\"20\"/></midimap>");
}

TEST_F (StateFixture, UnreadableDocumentsChangeNothing)
{
    core().setParameter (filtercutoff, 0.3f);
    core().changeProgramName (0, "Kept");
    core().getVoiceTuningTable()[0].setCutoff (0.9f);

    // 100000 nested elements put the document's depth far beyond normal documents.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    // Cases: an unterminated root, a DOCTYPE with an entity, deep nesting, the wrong root tag, no
    // program element, stray processing instruction and text, and a byte in the name that is not
    // valid UTF-8.
    const std::string bad[] = {
        "<kiv><programs><program filtercutoff=\"0.9\"/></programs>",
        "<!DOCTYPE kiv [<!ENTITY a \"x\">]><kiv><programs><program filtercutoff=\"0.9\"/></programs></kiv>",
        deep + "<kiv/>",
        "<other><programs><program filtercutoff=\"0.9\"/></programs></other>",
        "<kiv><programs/></kiv>",
        "<kiv><?x?>y<programs><program filtercutoff=\"0.9\"/></programs></kiv>",
        "<kiv><programs><program programname=\"\xff\" filtercutoff=\"0.9\"/></programs></kiv>",
    };
    for (const auto& text : bad)
    {
        juce::MemoryBlock block;
        // This packs the text in the same layout `copyXmlToBinary` writes: a magic number, the
        // text length including its terminator, the bytes, then a zero byte.
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size() + 1);
        out.write (text.data(), text.size());
        out.writeByte (0);
        out.flush();
        core().setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (core().getParameter (filtercutoff), 0.3f) << text.substr (0, 40);
        EXPECT_EQ (core().getCurrentProgramName(), "Kept");
    }
    // Every load resets the voice tunings first, whatever it holds.
    EXPECT_EQ (core().getVoiceTuningTable()[0].cutoff, 0.5f);

    // A truncated chunk and a null pointer of size zero must also leave the parameter as it was.
    const char garbage[] = { 'V', 'C', '2', '!', 5, 0, 0, 0, 'x' };
    core().setStateInformation (garbage, sizeof (garbage));
    core().setStateInformation (nullptr, 0);
    EXPECT_EQ (core().getParameter (filtercutoff), 0.3f);
}

// Closes the warning region opened at the top of the file.
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
