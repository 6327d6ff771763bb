#include "ParameterTable.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <set>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

TEST (ParameterTable, ValueTexts)
{
    struct Case
    {
        int index;
        float value;
        const char* text;
    };
    const Case cases[] = {
        { lfowaveform, 0.0f, "SINE" },
        { lfowaveform, 0.25f, "TRI" },
        { lfowaveform, 0.5f, "SAW" },
        { lfowaveform, 0.75f, "REC" },
        { lfowaveform, 1.0f, "RND" },
        { lfowaveform, 0.12f, "SINE" },
        { lfowaveform, 0.13f, "TRI" },
        { lfowaveform, 1.05f, "RND" },
        { lfowaveform, 1.2f, "1.20" },
        { keytranspose, 0.0f, "-12" },
        { keytranspose, 1.0f, "12" },
        { keytranspose, 0.5f, "0" },
        { maxpoly, 0.0f, "1" },
        { maxpoly, 1.0f, "12" },
        { maxpoly, 0.45454544f, "6" },
        { arpsyncmode, 0.24f, "-" },
        { arpsyncmode, 0.25f, "T" },
        { arpsyncmode, 0.75f, "." },
        { arpspecialmode, 1.0f, "U & D II" },
        { arpspecialmode, 0.0f, "NORMAL" },
        { filtercutoff, 0.123f, "0.12" },
        { filtercutoff, 1.0f, "1.00" },
        { filtercutoff, 0.0f, "0.00" },
        { filtercutoff, 0.5f, "0.50" },
        { filtercutoff, 0.125f, "0.13" },
        { volume, -0.5f, "-0.49" },
        { volume, 2.0f, "2.00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ParameterTable::getValueText (c.index, c.value), c.text) << c.index << " " << c.value;
}

TEST (ParameterTable, TextsNeverOverflow)
{
    for (float v : { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::quiet_NaN(), 3.0e38f, -3.0e38f })
        EXPECT_TRUE (ParameterTable::getValueText (filtercutoff, v).isNotEmpty());
}

TEST (ParameterTable, ItemIdForValue)
{
    EXPECT_EQ (ParameterTable::itemIdForValue (0.25f, lfowaveform), 2);
    EXPECT_EQ (ParameterTable::itemIdForValue (0.375f, lfowaveform), 3);
    EXPECT_EQ (ParameterTable::itemIdForValue (0.5f, keytranspose), 13);
    EXPECT_EQ (ParameterTable::itemIdForValue (0.45454544f, maxpoly), 6);
    EXPECT_EQ (ParameterTable::itemIdForValue (0.9f, filtercutoff), 1);
}

TEST (ParameterTable, IdentifiersAreUniqueAndStable)
{
    std::set<std::string> ids;
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& info = ParameterTable::get (i);
        EXPECT_TRUE (ids.insert (info.identifier).second) << i;
        if (info.attribute != nullptr)
        {
            EXPECT_STREQ (info.identifier, info.attribute);
        }
    }
    EXPECT_EQ (ParameterTable::numSavedParameters, 51);
}

TEST (KivCoreParameters, HostView)
{
    ProcessorHarness h;
    auto& core = h.core();
    EXPECT_EQ (core.getName(), "KIV-SORVIK-V2");
    EXPECT_EQ (core.getNumParameters(), 56);
    EXPECT_EQ (core.getParameterName (18), "Master Octave Transpose");
    EXPECT_EQ (core.getParameterName (54), "");
    EXPECT_EQ (core.getParameterName (56), "");
    EXPECT_EQ (core.getParameter (56), 0.0f);
    EXPECT_EQ (core.getParameterText (-1), "");
    EXPECT_EQ (core.getParameterID (1), "dcolfovalue");
    EXPECT_EQ (core.getParameterID (45), "panic");
    for (int i = 0; i < 56; ++i)
        EXPECT_EQ (core.isMetaParameter (i), i >= 47 && i <= 49) << i;
    EXPECT_EQ (core.getProgramName (3), "default");
    EXPECT_EQ (core.getInputChannelName (0), "1");
    EXPECT_EQ (core.getNumPrograms(), 1);
}

TEST (KivCoreParameters, StartupValues)
{
    ProcessorHarness h;
    auto& core = h.core();
    EXPECT_EQ (core.getParameter (dcosawenabled), 1.0f);
    EXPECT_EQ (core.getParameter (octavetranspose), 0.6f);
    EXPECT_EQ (core.getParameter (maxpoly), 0.45454547f);
    EXPECT_EQ (core.getParameterText (maxpoly), "6");
    EXPECT_EQ (core.getCurrentProgramName(), "Startup");
    EXPECT_EQ (core.getCurrentProgramPath(), "");
    for (int c = 0; c < Program::midiMapSize; ++c)
        ASSERT_EQ (core.getProgram().getMidiMapEntry (c), 0);
    // The default value hosts see is the current one.
    core.setParameter (filtercutoff, 0.3f);
    EXPECT_EQ (core.getParameterDefaultValue (filtercutoff), 0.3f);
    core.changeProgramName (7, "Renamed");
    EXPECT_EQ (core.getCurrentProgramName(), "Renamed");
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
