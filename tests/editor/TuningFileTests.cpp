// Microtuning files: what the reader takes from a file's text, files it does
// not read, a retuned note heard in the rendered audio, the reset, and the
// tuning kept in the saved state.
#include "PresetFolderFixture.h"
#include "ProcessorHarness.h"
#include "SignalAnalysis.h"
#include "TuningFileReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// The notes a table moves away from equal tuning, with their pitches.
std::map<int, float> retuned (const TuningFileReader::Table& table)
{
    // Each entry is compared with its own index, so equal tuning yields an empty map. A line that
    // sets a note to its own index times 100 cents, such as "note 0 = 0", leaves no trace.
    std::map<int, float> notes;
    for (int n = 0; n < (int) table.size(); ++n)
        if (table[(size_t) n] != (float) n)
            notes[n] = table[(size_t) n];
    return notes;
}

juce::File tuningFile (const juce::String& name, const juce::String& text)
{
    const auto file = PresetFolderFixture::presetFolder().getChildFile (name);
    // The text's UTF-8 bytes are written unchanged, so the file size equals the string's byte
    // count. The fixture deletes the folder after the test.
    file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return file;
}

// The plain saw, played note by note.
struct PlainSaw
{
    PlainSaw() { harness.setPlainSaw(); }

    // Plays the note for half a second and measures it after its start.
    double pitchOf (int note)
    {
        constexpr int length = 22050, settled = 4410;
        harness.noteOn (position, note);
        harness.noteOff (position + length, note);
        const auto audio = harness.render (length + settled);
        // Position advances past the whole render, so the next note starts where this audio ended.
        position += length + settled;
        EXPECT_TRUE (SignalAnalysis::allFinite (audio));
        return SignalAnalysis::frequency (audio, harness.sampleRate, settled, length);
    }

    ProcessorHarness harness;
    int position = 0;
};

// Voice 0 plays its note's pitch times its spread: 440 Hz at 69 semitones.
double expectedFrequency (double semitones)
{
    // A worked case: for 71 semitones, 71 × 0.9999551… ≈ 70.9968, which gives about 493.8 Hz.
    return 440.0 * std::pow (2.0, (semitones * 0.9999551177024841 - 69.0) / 12.0);
}
} // namespace

TEST (TuningFile, WhatTheReaderTakesFromTheText)
{
    struct Case
    {
        const char* what;
        const char* text;
        std::map<int, float> notes;
    };
    // Values are in cents and the table holds semitones, so 7000 becomes 70.0. When an [Exact
    // Tuning] section exists, [Tuning] lines are ignored. Keys are case-sensitive but headers are
    // not. In the malformed lines only "note60=100x" counts: spaces are optional, and a value's
    // leading number is kept while the rest is dropped, as "600 = 700" shows. A tiny value rounds
    // to 0 cents and is kept, while values outside 0 to 25600 are rejected.
    const Case cases[] = {
        { "a note line in cents", "[Tuning]\nnote 69 = 7000\n", { { 69, 70.0f } } },
        { "fractions", "[Tuning]\nnote 60 = 6050.5\nnote 1 = 150.25", { { 60, 6050.5f / 100.0f }, { 1, 1.5025f } } },
        { "the exact section wherever it stands, up to the next section",
          "[Tuning]\nnote 1 = 500\n[Exact Tuning]\nnote 2 = 700\n[Info]\nnote 3 = 900\n",
          { { 2, 7.0f } } },
        { "headers in any letter case", "[exact tuning]\nnote 4 = 500\n", { { 4, 5.0f } } },
        { "the tuning header in capitals", "[TUNING]\nnote 4 = 500\n", { { 4, 5.0f } } },
        { "only the first section of its name", "[Tuning]\nnote 7 = 900\n[Tuning]\nnote 8 = 900\n", { { 7, 9.0f } } },
        { "line ends with carriage returns and indentation",
          "[Tuning]\r\n  note 9 = 1000\r\n\tnote 10 = 1100 \r\n",
          { { 9, 10.0f }, { 10, 11.0f } } },
        { "comments and other keys",
          "[Tuning]\n; note 5 = 900\n;note 5 = 900\nBaseFreq = 500\nNote 6 = 900\n"
          "NOTE 6 = 900\nnote 11 = 1200\n",
          { { 11, 12.0f } } },
        { "the later of two lines", "[Tuning]\nnote 5 = 600\nnote 5 = 700\n", { { 5, 7.0f } } },
        { "the limits",
          "[Tuning]\nnote 0 = 0\nnote 127 = 25600\nnote 126 = 0.0\n",
          { { 127, 256.0f }, { 126, 0.0f } } },
        { "indices with leading zeros",
          "[Tuning]\nnote 000000000000000000069 = 7000\nnote 0070 = 7100\nnote 00 = 50\nnote 0127 = 100\n",
          { { 69, 70.0f }, { 70, 71.0f }, { 0, 0.5f }, { 127, 1.0f } } },
        { "indices beyond the notes, however many digits",
          "[Tuning]\nnote 128 = 100\nnote -1 = 100\nnote 999 = 100\nnote 0128 = 100\n"
          "note 99999999999999999999 = 100\nnote 4294967365 = 100\nnote 18446744073709551685 = 100\n",
          {} },
        { "values outside 0 to 25600 cents",
          "[Tuning]\nnote 10 = -50\nnote 11 = 25600.5\nnote 12 = 1e40\nnote 13 = nan\nnote 14 = inf\n"
          "note 15 = -inf\nnote 16 = 1e4500000001\n",
          {} },
        { "an exponent too long for an int", "[Tuning]\nnote 17 = 5e-4500000001\n", { { 17, 0.0f } } },
        { "malformed lines",
          "[Tuning]\nnote 60\nnote = 5\nnote x = 100\nnote 6 9 = 100\nnote 60 = abc\n"
          "note 61 =\nnote +5 = 100\nnote 5.5 = 100\nnote60=100x\n",
          { { 60, 1.0f } } },
        { "parts after a second equals sign", "[Tuning]\nnote 5 = 600 = 700\n", { { 5, 6.0f } } },
        { "neither header", "note 5 = 600\n[Scale]\nnote 6 = 700\n", {} },
        { "no text", "", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (retuned (TuningFileReader::readTable (c.text)), c.notes);
    }
}

TEST_F (PresetFolderFixture, TuningFilesTheReaderDoesNotRead)
{
    auto& params = core().getEngineParameters();
    const auto tuned = tuningFile ("tuned.tun", "[Tuning]\nnote 69 = 7000\n");
    struct Case
    {
        const char* what;
        juce::File file;
    };
    // Just over the limit, with a note line at the start.
    juce::String large ("[Tuning]\nnote 69 = 7000\n");
    // Spaces pad the text to one byte over maxFileBytes. Every character is ASCII, so its length
    // equals its byte count.
    large << juce::String::repeatedString (" ", (int) TuningFileReader::maxFileBytes + 1 - large.length());
    const Case cases[] = {
        { "larger than a megabyte", tuningFile ("large.tun", large) },
        { "missing", presetFolder().getChildFile ("missing.tun") },
        { "a folder", presetFolder() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The tuned file is loaded first in each case, so the checks below show that a failed load
        // resets the table to equal tuning rather than leaving it as it was.
        TuningFileReader::loadTuningFile (tuned, core());
        ASSERT_EQ (params.tuningTable[69], 70.0f);
        TuningFileReader::loadTuningFile (c.file, core());
        for (int n = 0; n < EngineParameters::numNotes; ++n)
            ASSERT_EQ (params.tuningTable[n], (float) n) << "equal tuning, note " << n;
    }

    // A megabyte exactly is read.
    large = large.dropLastCharacters (1);
    TuningFileReader::loadTuningFile (tuningFile ("limit.tun", large), core());
    EXPECT_EQ (params.tuningTable[69], 70.0f);
}

TEST_F (PresetFolderFixture, ALoadedTuningFileIsHeardAndTheResetUndoesIt)
{
    PlainSaw saw;
    EXPECT_NEAR (saw.pitchOf (69), expectedFrequency (69.0), 0.05);

    // Note 69 a whole tone up, note 60 a quarter tone down.
    const auto file = tuningFile ("whole tone.tun", "[Exact Tuning]\nnote 69 = 7100\nnote 60 = 5950\n");
    auto command = TuningFileReader::chooseAndLoadTuningFile (saw.harness.core());
    // Running the returned command with a file loads it into the core the command was made for.
    command->run (file);
    EXPECT_NEAR (saw.pitchOf (69), expectedFrequency (71.0), 0.05);
    EXPECT_NEAR (saw.pitchOf (60), expectedFrequency (59.5), 0.05);
    EXPECT_NEAR (saw.pitchOf (64), expectedFrequency (64.0), 0.05) << "a note the file does not name";

    TuningFileReader::resetTuning (saw.harness.core());
    EXPECT_NEAR (saw.pitchOf (69), expectedFrequency (69.0), 0.05);
}

TEST_F (PresetFolderFixture, TheTuningTravelsInTheSavedState)
{
    // 25 cents becomes 0.25 and 10012.5 cents becomes 100.125.
    TuningFileReader::loadTuningFile (tuningFile ("t.tun", "[Tuning]\nnote 0 = 25\nnote 100 = 10012.5\n"), core());
    juce::MemoryBlock state;
    core().getStateInformation (state);

    KivCore restored;
    // A separate core is restored from the saved bytes, so its table can only come from the state.
    restored.setStateInformation (state.getData(), (int) state.getSize());
    const auto& table = restored.getEngineParameters().tuningTable;
    EXPECT_EQ (table[0], 0.25f);
    EXPECT_EQ (table[100], 10012.5f / 100.0f);
    // A note the file did not name keeps its own index.
    EXPECT_EQ (table[50], 50.0f);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
