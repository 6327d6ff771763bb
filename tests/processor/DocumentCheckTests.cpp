/*
 * Tests the gate that decides whether a text may reach the XML parser, and how the processor copes
 * with damaged or extreme input. The first test gives DocumentCheck::isReadable a table of
 * documents, some built to sit exactly at each limit and others one past it. The settings test
 * checks that damaged files are set aside and that a fresh setting survives. The last three render
 * through ProcessorHarness with out-of-range values or an over-long system exclusive message.
 */
#include "DocumentCheck.h"
#include "ProcessorHarness.h"
#include "SignalAnalysis.h"

#include <gtest/gtest.h>

#include <string>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

TEST (DocumentCheck, WhatMayReachTheParser)
{
    struct Case
    {
        std::string text;
        bool readable;
    };
    // Each "<a>/>" opens an element whose "/>" is plain text and closes nothing. Both strings
    // therefore leave 100 elements open.
    std::string deep, selfClosingTrick;
    for (int i = 0; i < 100; ++i)
    {
        deep += "<a>";
        selfClosingTrick += "<a>/>";
    }
    // What the parser reads in time that grows with its square, at the most
    // our documents may hold and just beyond.
    const auto repeated = [] (const std::string& text, int times)
    {
        std::string all;
        for (int i = 0; i < times; ++i)
            all += text;
        return all;
    };
    // Each reference is ten characters long, so value (n) holds 10 n characters that stand for n
    // code points. As the case with maxReferencesInValue + 1 references in element text shows, the
    // same count is allowed inside element text.
    const auto value = [&] (int references) { return "<kiv name=\"" + repeated ("&#x10FFFF;", references) + "\"/>"; };
    const auto element = [&] (int attributes)
    {
        std::string tag = "<kiv";
        for (int i = 0; i < attributes; ++i)
            tag += " a" + std::to_string (i) + "='1'";
        return tag + "/>";
    };
    // elements (n) holds n elements in all: the kiv root plus n - 1 children.
    const auto elements = [&] (int count) { return "<kiv>" + repeated ("<a/>", count - 1) + "</kiv>"; };
    // The explicit string length keeps the embedded NUL in its twelve-byte case. The empty string
    // and the non-XML text are both refused.
    const Case cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kiv version=\"1.1\"><programs/></kiv>", true },
        { "\xef\xbb\xbf<kiv><!-- a > b --><![CDATA[<x>]]></kiv>", true },
        { "<kiv name=\"a > b\" other='x/>'><programs/></kiv>", true },
        { "<kiv>caf\xc3\xa9</kiv>", true },
        { "<kiv><?x?>y</kiv>", false },
        { "<!DOCTYPE kiv [<!ENTITY a \"b\">]><kiv/>", false },
        { "<kiv>\xff</kiv>", false },
        { "<kiv>\xc3</kiv>", false },
        { deep + "<kiv/>", false },
        { selfClosingTrick, false },
        { "<kiv", false },
        { std::string ("<kiv>\0</kiv>", 12), false },
        { "PROP binary", false },
        { "", false },
        { "<kiv a=\"&amp;&lt;&gt;&quot;&apos;&#38;&#x26;\">&amp;&#233;</kiv>", true },
        { "<kiv>a & b</kiv>", false },
        { "<kiv a=\"a & b;\"/>", false },
        { "<kiv>&amp</kiv>", false },
        { "<kiv>&abcdefghijklmnopq;</kiv>", false },
        { "<kiv>" + repeated ("&", 1000) + ";</kiv>", false },
        { value (DocumentCheck::maxReferencesInValue), true },
        { value (DocumentCheck::maxReferencesInValue + 1), false },
        { "<kiv>" + repeated ("&#x10FFFF;", DocumentCheck::maxReferencesInValue + 1) + "</kiv>", true },
        { element (DocumentCheck::maxAttributes), true },
        { element (DocumentCheck::maxAttributes + 1), false },
        { elements (DocumentCheck::maxElements), true },
        { elements (DocumentCheck::maxElements + 1), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (DocumentCheck::isReadable (c.text.data(), c.text.size()), c.readable) << c.text.substr (0, 40);
    // One byte past maxBytes of plain spaces is refused, so size alone decides the case.
    EXPECT_FALSE (
        DocumentCheck::isReadable (std::string (DocumentCheck::maxBytes + 1, ' ').data(), DocumentCheck::maxBytes + 1));
}

// A damaged settings file, or one with far more entries than the plug-in
// writes (which the framework reads in time that grows with their square),
// is kept beside under a name of its own, and the settings start afresh; a
// second damaged file leaves the first copy as it was.
TEST (DocumentCheck, DamagedSettingsFilesAreSetAside)
{
    // The test deletes this folder in the real home directory before and after it runs, so it
    // erases any settings stored there.
    const auto folder =
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/QuillonSoundWorks");
    folder.deleteRecursively();
    folder.createDirectory();
    const auto file = folder.getChildFile ("KIV-Sorvik.xml");

    std::string manyEntries = "<PROPERTIES>";
    for (int i = 0; i < 40000; ++i)
        manyEntries += "<VALUE name=\"key" + std::to_string (i) + "\" val=\"2\"/>";
    // Both damaged texts carry scale 2, so a reading of 1.0 below shows that the file's contents
    // were not used.
    manyEntries += "<VALUE name=\"scale\" val=\"2\"/></PROPERTIES>";
    const juce::String damaged[] = { "<PROPERTIES><?x?>y<VALUE name=\"scale\" val=\"2\"/></PROPERTIES>", manyEntries };

    for (const auto& text : damaged)
    {
        file.replaceWithText (text);
        SettingsStore settings;
        // On the second pass ".unreadable" is already taken, so that copy goes to ".unreadable-2".
        // The 1.5 written on the last pass is what the new store reads below.
        EXPECT_EQ (settings.getEditorScale(), 1.0);
        settings.setEditorScale (1.5f);
    }
    EXPECT_EQ (folder.getChildFile ("KIV-Sorvik.xml.unreadable").loadFileAsString(), damaged[0]);
    EXPECT_EQ (folder.getChildFile ("KIV-Sorvik.xml.unreadable-2").loadFileAsString(), damaged[1]);

    SettingsStore again;
    EXPECT_EQ (again.getEditorScale(), 1.5);
    folder.deleteRecursively();
}

// Values far outside 0..1 can only come from a document, and must not make
// the sound overflow.
TEST (DocumentCheck, ExtremeStoredValuesKeepTheSoundFinite)
{
    // Six values, from near the float maximum to just outside 0..1, are each tried alone on twelve
    // parameters, giving 72 renders of 22050 samples.
    const float extremes[] = { 3.0e38f, -3.0e38f, 1.0e6f, 40.0f, 2.0f, -1.0f };
    for (int index : { dconoisevolume, hpfvalue, filterresonance, volume, dcolfovalue, adsrattack, adsrsustain,
                       filterenvelopevalue, filtermodulationvalue, lforate, lfodelaytime, masterfinetune })
    {
        for (float value : extremes)
        {
            ProcessorHarness h;
            h.setParameters ({ { vcamode, 1.0f }, { index, value } });
            for (int note : { 48, 55, 60, 64 })
                h.noteOn (0, note);
            const auto out = h.render (22050);
            ASSERT_TRUE (SignalAnalysis::allFinite (out)) << index << " at " << value;
        }
    }
}

// Gains and resonance far outside their ranges, two at a time on either side,
// with every oscillator and the noise at full level, as a host that sends
// any number could set them: the sound stays finite, and once the values are
// ordinary again a note after "Panic" sounds.
TEST (DocumentCheck, ExtremeGainsInPairsStayFiniteAndTheSoundComesBack)
{
    // Six parameters give 15 pairs, each tried with four sign combinations, so there are 60 cases
    // plus the two fixed ones above, 62 in all.
    const int gains[] = { filterresonance, dconoisevolume, dcosuboscvolume, volume, controlvelocityvolume, hpfvalue };
    std::vector<std::vector<std::pair<int, float>>> cases { { { filterresonance, 2.0f }, { dconoisevolume, 2.0f } },
                                                            { { filterresonance, 1.5f }, { dconoisevolume, 1.0f } } };
    for (size_t a = 0; a < std::size (gains); ++a)
        for (size_t b = a + 1; b < std::size (gains); ++b)
            for (const float first : { 3.0e38f, -3.0e38f })
                for (const float second : { 3.0e38f, -3.0e38f })
                    cases.push_back ({ { gains[a], first }, { gains[b], second } });

    for (const auto& extremes : cases)
    {
        const auto name = juce::String (extremes[0].first) + " at " + juce::String (extremes[0].second) + ", " +
                          juce::String (extremes[1].first) + " at " + juce::String (extremes[1].second);
        ProcessorHarness h (48000.0);
        h.setParameters ({ { dcopulseenabled, 1.0f },
                           { dcosawenabled, 1.0f },
                           { dcosuboscenabled, 1.0f },
                           { dcosuboscvolume, 1.0f },
                           { dconoisevolume, 1.0f },
                           { filtercutoff, 0.8f },
                           { vcamode, 1.0f },
                           { adsrsustain, 1.0f },
                           { maxpoly, 1.0f } });
        // The extremes go to the core directly, after the set-up call, so that call cannot
        // overwrite them.
        for (const auto& [index, value] : extremes)
            h.core().setParameter (index, value);
        for (int note : { 36, 48, 55, 60, 64, 67 })
            h.noteOn (0, note, 64);
        ASSERT_TRUE (SignalAnalysis::allFinite (h.render (4800))) << name;

        // All six parameters in gains are set back to ordinary values here, and panic is raised at
        // the same time.
        h.setParameters ({ { dconoisevolume, 0.0f },
                           { filterresonance, 0.2f },
                           { dcosuboscvolume, 1.0f },
                           { volume, 0.5f },
                           { controlvelocityvolume, 0.0f },
                           { hpfvalue, 0.0f },
                           { panic, 1.0f } });
        // Sample times count across renders, so 4800 is the first sample of the next render, and
        // the 9600-sample render covers the new note from its start.
        h.noteOn (4800, 57);
        const auto after = h.render (9600);
        ASSERT_TRUE (SignalAnalysis::allFinite (after)) << name;
        EXPECT_GT (SignalAnalysis::rmsDb (after, 2400), -40.0) << name;
    }
}

TEST (DocumentCheck, LongSystemExclusiveMessagesAreIgnored)
{
    ProcessorHarness h;
    // These are twelve data bytes. A voice 0 that is still held afterwards shows the message was
    // dropped without disturbing the note that follows it.
    const juce::uint8 sysex[] = { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c };
    h.event (0, juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)));
    h.noteOn (1, 60);
    h.render (4);
    EXPECT_TRUE (h.core().getEngine().voiceAllocator->getVoice (0).keyDown);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
