/*
 * Tests ParameterTable, the static description of each parameter: its display text for a value,
 * the mapping between values and 1-based list item ids, its kind and number of positions, and
 * identifiers that stay unique. It then checks what KivCore shows a host (count, names, IDs, meta
 * flags, programs) and the values a new processor starts with.
 */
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
    // List texts round the value to the nearest item. For lfowaveform, 0.13 times 4 is 0.52, which
    // goes up to TRI, and 1.05 times 4 is 4.2, which still shows RND. At 1.2 the product is 4.8,
    // past the last item, so the plain two-decimal number shows instead. arpsyncmode 0.25 times 2
    // is 0.5, which goes up to T. Continuous texts round to two decimals, half going up, so 0.125
    // shows as 0.13.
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
    // Infinities, NaN and magnitudes near the float limit still yield some text.
    for (float v : { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::quiet_NaN(), 3.0e38f, -3.0e38f })
        EXPECT_TRUE (ParameterTable::getValueText (filtercutoff, v).isNotEmpty());
}

TEST (ParameterTable, ItemIdsAndValues)
{
    struct Case
    {
        int index;
        float value;
        int itemId;
    };
    // Half-way between two items goes up; a parameter that is no list has the one item 1.
    const Case toItem[] = { { lfowaveform, 0.25f, 2 },
                            { lfowaveform, 0.375f, 3 },
                            { keytranspose, 0.5f, 13 },
                            { maxpoly, 0.45454544f, 6 },
                            { filtercutoff, 0.9f, 1 } };
    // Ids count from 1. For lfowaveform, 0.375 times 4 is 1.5, which rounds to item index 2 and so
    // id 3. For keytranspose, 0.5 times 24 is 12, giving id 13.
    for (const auto& c : toItem)
        EXPECT_EQ (ParameterTable::itemIdForValue (c.value, c.index), c.itemId) << c.index << " " << c.value;

    // The values the panel's lists write; id 0 is no item chosen.
    const Case toValue[] = { { keytranspose, 0.0f, 1 },  { keytranspose, 0.5f, 13 }, { keytranspose, 1.0f, 25 },
                             { lfowaveform, 0.25f, 2 },  { arpsyncmode, 1.0f, 3 },   { arpspecialmode, 0.33333334f, 2 },
                             { lfowaveform, -0.25f, 0 }, { filtercutoff, 0.0f, 1 } };
    // Inverse mapping: the value is (id - 1) / (items - 1). Id 13 of 25 gives 0.5, id 2 of 4 gives
    // 1/3, and id 0 of lfowaveform gives -1/4, which is below the range.
    for (const auto& c : toValue)
        EXPECT_EQ (ParameterTable::valueForItemId (c.itemId, c.index), c.value) << c.index << " " << c.itemId;
    // A parameter that is no list has no text for its single item.
    EXPECT_EQ (ParameterTable::itemText (filtercutoff, 1), "");
}

TEST (ParameterTable, KindsAndPositions)
{
    struct Case
    {
        int index;
        ParameterKind kind;
        int positions;
    };
    const Case cases[] = {
        { dcopwmmode, ParameterKind::lever, 3 },      { filterenvelopemode, ParameterKind::lever, 2 },
        { octavetranspose, ParameterKind::lever, 3 }, { vcamode, ParameterKind::lever, 2 },
        { lfotriggermode, ParameterKind::lever, 3 },  { arpmode, ParameterKind::lever, 3 },
        { arprange, ParameterKind::lever, 3 },        { portamentomode, ParameterKind::lever, 3 },
        { lfowaveform, ParameterKind::list, 5 },      { maxpoly, ParameterKind::list, 12 },
        { keytranspose, ParameterKind::list, 25 },    { arpsyncmode, ParameterKind::list, 3 },
        { arpspecialmode, ParameterKind::list, 4 },   { filtercutoff, ParameterKind::continuous, 1 },
        { arprate, ParameterKind::continuous, 1 },    { placeholder, ParameterKind::continuous, 1 },
        { dcosawenabled, ParameterKind::button, 2 },  { panic, ParameterKind::button, 2 },
        { lfoinverted, ParameterKind::button, 2 },    { lfomanualtriggerenabled, ParameterKind::button, 2 },
    };
    for (const auto& c : cases)
    {
        // Positions are 1 for continuous values, 2 for buttons, 2 or 3 for levers, and the item
        // count for lists.
        EXPECT_EQ (ParameterTable::get (c.index).kind, c.kind) << c.index;
        EXPECT_EQ (ParameterTable::get (c.index).positions, c.positions) << c.index;
    }

    // Eight levers and five lists; only lists have item texts and more than one item.
    int levers = 0, lists = 0;
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& info = ParameterTable::get (i);
        levers += info.kind == ParameterKind::lever ? 1 : 0;
        lists += info.kind == ParameterKind::list ? 1 : 0;
        EXPECT_EQ (info.itemTexts != nullptr, info.kind == ParameterKind::list) << i;
        // steps() equals positions only for lists. Levers and buttons report one step despite
        // their two or three positions.
        EXPECT_EQ (info.steps(), info.kind == ParameterKind::list ? info.positions : 1) << i;
    }
    EXPECT_EQ (levers, 8);
    EXPECT_EQ (lists, 5);
}

TEST (ParameterTable, ListItemsInValueOrder)
{
    const std::pair<int, std::vector<const char*>> lists[] = {
        { lfowaveform, { "SINE", "TRI", "SAW", "REC", "RND" } },
        { maxpoly, { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" } },
        { keytranspose, { "-12", "-11", "-10", "-9", "-8", "-7", "-6", "-5", "-4", "-3", "-2", "-1", "0",
                          "1",   "2",   "3",   "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12" } },
        { arpsyncmode, { "-", "T", "." } },
        { arpspecialmode, { "NORMAL", "AS PLAYED", "RANDOM", "U & D II" } },
    };
    for (const auto& [index, texts] : lists)
    {
        const int steps = (int) texts.size();
        // Asserted first, so the loop below never indexes past the expected texts.
        ASSERT_EQ (ParameterTable::get (index).steps(), steps);
        for (int id = 1; id <= steps; ++id)
        {
            // An item's value selects that item again, and shows its text.
            const float value = ParameterTable::valueForItemId (id, index);
            // For example, maxpoly id 6 gives 5/11. Feeding that value back selects id 6 again and
            // shows "6".
            EXPECT_EQ (value, (float) (id - 1) / (float) (steps - 1)) << index << " " << id;
            EXPECT_EQ (ParameterTable::itemIdForValue (value, index), id) << index << " " << id;
            EXPECT_EQ (ParameterTable::itemText (index, id), texts[(size_t) id - 1]);
            EXPECT_EQ (ParameterTable::getValueText (index, value), texts[(size_t) id - 1]);
        }
        // Ids 0 and one past the last item have no text.
        EXPECT_EQ (ParameterTable::itemText (index, 0), "");
        EXPECT_EQ (ParameterTable::itemText (index, steps + 1), "");
    }
}

TEST (ParameterTable, IdentifiersAreUniqueAndStable)
{
    std::set<std::string> ids;
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& info = ParameterTable::get (i);
        // std::set::insert returns false in second for a duplicate, which fails on the index that
        // repeats.
        EXPECT_TRUE (ids.insert (info.identifier).second) << i;
        if (info.attribute != nullptr)
        {
            // Where a saved attribute name exists, it must equal the identifier.
            EXPECT_STREQ (info.identifier, info.attribute);
        }
    }
    // Fewer parameters are saved than the 56 the host sees.
    EXPECT_EQ (ParameterTable::numSavedParameters, 51);
}

TEST (KivCoreParameters, HostView)
{
    ProcessorHarness h;
    auto& core = h.core();
    EXPECT_EQ (core.getName(), "KIV-SORVIK-V2");
    EXPECT_EQ (core.getNumParameters(), 56);
    EXPECT_EQ (core.getParameterName (18), "Master Octave Transpose");
    // Index 54 is in range but has an empty name. Index 56 is out of range and also gives an empty
    // name and reads as 0.
    EXPECT_EQ (core.getParameterName (54), "");
    EXPECT_EQ (core.getParameterName (56), "");
    EXPECT_EQ (core.getParameter (56), 0.0f);
    EXPECT_EQ (core.getParameterText (-1), "");
    EXPECT_EQ (core.getParameterID (1), "dcolfovalue");
    EXPECT_EQ (core.getParameterID (45), "panic");
    for (int i = 0; i < 56; ++i)
        EXPECT_EQ (core.isMetaParameter (i), i >= 47 && i <= 49) << i;
    // A program index beyond the single program still yields a name.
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
    // This float differs in its last digit from the 5/11 used in the table tests, yet it still
    // rounds to 6 voices.
    EXPECT_EQ (core.getParameter (maxpoly), 0.45454547f);
    EXPECT_EQ (core.getParameterText (maxpoly), "6");
    EXPECT_EQ (core.getCurrentProgramName(), "Startup");
    EXPECT_EQ (core.getCurrentProgramPath(), "");
    for (int c = 0; c < Program::midiMapSize; ++c)
        ASSERT_EQ (core.getProgram().getMidiMapEntry (c), 0);
    // The default value hosts see is the current one.
    core.setParameter (filtercutoff, 0.3f);
    // The default reported to hosts follows the latest set value rather than a fixed startup
    // value.
    EXPECT_EQ (core.getParameterDefaultValue (filtercutoff), 0.3f);
    // The index passed is not the current program's, yet the current program is renamed.
    core.changeProgramName (7, "Renamed");
    EXPECT_EQ (core.getCurrentProgramName(), "Renamed");
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
