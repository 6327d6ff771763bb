/*
 * Tests EngineParameters' per-note pitch table: its identity default, its XML round trip, its
 * restore rules and its extrapolation past notes 0 and 127. Also tests VoiceTuningTable's
 * per-voice records, their derived offsets and factors, and their XML round trip. Both restore
 * methods read a child of a "program" element, which the helpers build from text.
 */
#include "EngineParameters.h"
#include "MidiOutBuffer.h"

#include <gtest/gtest.h>

namespace
{
// Wraps one parsed XML fragment in a "program" element. release() hands ownership of the child to
// the program, which frees it with itself.
std::unique_ptr<juce::XmlElement> programWith (const char* childXml)
{
    auto program = std::make_unique<juce::XmlElement> ("program");
    program->addChildElement (juce::parseXML (childXml).release());
    return program;
}

// Builds a tuning table with count entries whose tuning is i + offset. For example, entries(3,
// 0.5f) gives 0.5, 1.5 and 2.5.
juce::String entries (int count, float offset)
{
    juce::String xml ("<tuningtable>");
    for (int i = 0; i < count; ++i)
        xml << "<entry tuning=\"" << juce::String (i + offset) << "\"/>";
    return xml + "</tuningtable>";
}
} // namespace

TEST (TuningTable, IdentityByDefaultAndThroughItsXml)
{
    MidiOutBuffer out;
    EngineParameters params (44100.0f, &out);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (params.tuningTable[i], (float) i);

    // 69.123456789 becomes 69.1234588623046875 when stored as a float; the XML carries that exact
    // decimal.
    params.tuningTable[69] = 69.123456789f;
    const auto xml = params.createTuningTableXml();
    ASSERT_EQ (xml->getNumChildElements(), 128);
    // A whole-number tuning is written without a fractional part.
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("tuning"), "0");
    EXPECT_EQ (xml->getChildElement (69)->getStringAttribute ("tuning"), "69.1234588623046875");

    EngineParameters restored (44100.0f, &out);
    juce::XmlElement program ("program");
    program.addChildElement (new juce::XmlElement (*xml));
    restored.restoreTuningTableFromXml (program);
    // Because the text holds the float's exact value, the restored entry compares equal bit for
    // bit.
    EXPECT_EQ (restored.tuningTable[69], params.tuningTable[69]);
}

TEST (TuningTable, RestoreRules)
{
    MidiOutBuffer out;
    EngineParameters params (44100.0f, &out);

    // 130 entries: the first 128 load, the rest are ignored.
    params.restoreTuningTableFromXml (*programWith (entries (130, 0.5f).toRawUTF8()));
    // With offset 0.5, entry i reads i + 0.5: entry 0 is 0.5 and entry 127 is 127.5. Entries 128
    // and 129 have no note to go to.
    EXPECT_EQ (params.tuningTable[0], 0.5f);
    EXPECT_EQ (params.tuningTable[127], 127.5f);

    // No table leaves a loaded tuning in place.
    juce::XmlElement empty ("program");
    params.restoreTuningTableFromXml (empty);
    // Entry 5 still holds the 5.5 loaded from the 130-entry table.
    EXPECT_EQ (params.tuningTable[5], 5.5f);

    // Three entries change three; a missing or non-finite value gives the note its own pitch.
    params.restoreTuningTableFromXml (
        *programWith ("<tuningtable><entry tuning=\"7\"/><entry/><entry tuning=\"nan\"/></tuningtable>"));
    // The first child sets note 0 to 7. The bare second child and the "nan" third child reset
    // notes 1 and 2 to their own numbers.
    EXPECT_EQ (params.tuningTable[0], 7.0f);
    EXPECT_EQ (params.tuningTable[1], 1.0f);
    EXPECT_EQ (params.tuningTable[2], 2.0f);
    // Note 3 lies beyond the three children, so it keeps the 3.5 from the earlier load rather than
    // returning to 3.
    EXPECT_EQ (params.tuningTable[3], 3.5f);
}

TEST (TuningTable, NotesBeyondTheTableContinueInSemitones)
{
    MidiOutBuffer out;
    EngineParameters params (44100.0f, &out);
    params.tuningTable[127] = 130.0f;
    params.tuningTable[0] = -1.0f;
    // Note 139 is 12 above note 127, so its pitch is table[127] + 12 = 130 + 12 = 142.
    EXPECT_EQ (params.pitchOfNote (139), 142.0f);
    // Note −5 is 5 below note 0, so its pitch is −1 − 5 = −6.
    EXPECT_EQ (params.pitchOfNote (-5), -6.0f);
}

TEST (VoiceTuningTable, DerivedValuesAndXml)
{
    VoiceTuningTable table;
    table[0].setCutoff (1.0f);
    table[1].setCutoff (0.0f);
    table[2].setCutoff (0.75f);
    table[3].setAttack (0.0f);
    table[4].setAttack (1.0f);
    // Cutoff 1 and 0 map to offsets +0.5 and −0.5. Cutoff 0.75 maps to 0.0625 rather than 0.25, so
    // the mapping is not linear.
    EXPECT_EQ (table[0].cutoffOffset, 0.5f);
    EXPECT_EQ (table[1].cutoffOffset, -0.5f);
    EXPECT_EQ (table[2].cutoffOffset, 0.0625f);
    // Attack 0 gives a factor of 0.5 and attack 1 gives 1.5.
    EXPECT_EQ (table[3].attackFactor, 0.5f);
    EXPECT_EQ (table[4].attackFactor, 1.5f);
    // Indices past the end wrap around: index 7 reaches the same record as index 1.
    EXPECT_EQ (&table[7], &table[1]);

    table[5].setRelease (0.3f);
    table[5].setDetune (0.9f);
    table[5].setDecay (0.1f);
    juce::XmlElement program ("program");
    program.addChildElement (table.createXml().release());
    VoiceTuningTable restored;
    restored.restoreFromXml (program);
    for (int i = 0; i < VoiceTuningTable::count; ++i)
    {
        EXPECT_EQ (restored[i].cutoff, table[i].cutoff);
        EXPECT_EQ (restored[i].detuneOffset, table[i].detuneOffset);
        EXPECT_EQ (restored[i].decayFactor, table[i].decayFactor);
        EXPECT_EQ (restored[i].releaseFactor, table[i].releaseFactor);
    }

    // Three children change three records; missing attributes read as neutral.
    VoiceTuningTable partial;
    partial[4].setCutoff (0.9f);
    juce::XmlElement three ("program");
    // Children are matched to records by position, whatever their tag names.
    three.addChildElement (juce::parseXML ("<voicetunings><a cutoff=\"1\"/><b/><c/></voicetunings>").release());
    partial.restoreFromXml (three);
    EXPECT_EQ (partial[0].cutoffOffset, 0.5f);
    EXPECT_EQ (partial[1].cutoff, 0.5f);
    // Record 4 lies beyond the three children, so restoring leaves its 0.9 cutoff untouched.
    EXPECT_EQ (partial[4].cutoff, 0.9f);
}
