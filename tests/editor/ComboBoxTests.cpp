// The list box: set-up, the value of each item of the five lists, drawing.
#include "ComponentImage.h"
#include "KivComboBox.h"
#include "ParameterBinding.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

namespace
{
// The five list parameters and their step counts.
const std::pair<int, int> lists[] = {
    { lfowaveform, 5 }, { maxpoly, 12 }, { keytranspose, 25 }, { arpsyncmode, 3 }, { arpspecialmode, 4 },
};

// The box with its items in id order, as texts the parameter table gives.
void fill (KivComboBox& box, int index, int steps)
{
    box.setup (index);
    for (int id = 1; id <= steps; ++id)
        box.addItem (ParameterTable::itemText (index, id), id);
}
} // namespace

TEST (ComboBox, SetUp)
{
    KivComboBox box;
    box.setup (lfowaveform);
    EXPECT_EQ (box.getName(), "");
    EXPECT_EQ (box.parameterIndex, (int) lfowaveform);
    EXPECT_EQ (ParameterBinding::parameterOf (box), (int) lfowaveform);
    EXPECT_EQ (box.backgroundColour, juce::Colour (0x00000000));
    EXPECT_EQ (box.textColour, juce::Colour (0xff969696));
    EXPECT_FALSE (box.isTextEditable());
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colour (0x00000000));
    EXPECT_FALSE (box.getWantsKeyboardFocus());
}

TEST (ComboBox, EveryItemRoundTripsThroughItsValue)
{
    for (const auto& [index, steps] : lists)
    {
        ASSERT_EQ (ParameterTable::get (index).steps(), steps);
        KivComboBox box;
        fill (box, index, steps);
        for (int id = 1; id <= steps; ++id)
        {
            box.setSelectedId (id, juce::dontSendNotification);
            const float value = box.getNormalisedValue();
            EXPECT_EQ (value, (float) (id - 1) / (float) (steps - 1)) << index << " " << id;
            EXPECT_EQ (ParameterTable::itemIdForValue (value, index), id) << index << " " << id;
        }
    }
}

TEST (ComboBox, ValuesOfChosenItems)
{
    struct Case
    {
        int index;
        int id;
        float value;
    };
    const Case cases[] = {
        { keytranspose, 1, 0.0f },    { keytranspose, 13, 0.5f }, { keytranspose, 25, 1.0f },
        { lfowaveform, 2, 0.25f },    { arpsyncmode, 3, 1.0f },   { arpspecialmode, 2, 0.33333334f },
        { maxpoly, 6, 5.0f / 11.0f },
    };
    for (const auto& c : cases)
    {
        KivComboBox box;
        fill (box, c.index, ParameterTable::get (c.index).steps());
        box.setSelectedId (c.id, juce::dontSendNotification);
        EXPECT_EQ (box.getNormalisedValue(), c.value) << c.index << " " << c.id;
    }
}

TEST (ComboBox, NothingSelected)
{
    KivComboBox box;
    fill (box, lfowaveform, 5);
    EXPECT_EQ (box.getNormalisedValue(), -0.25f);

    box.setBounds (0, 0, 38, 18);
    const ComponentImage image (box);
    // Only the outline: nothing inside it.
    EXPECT_FALSE (image.differsFrom (juce::Colours::transparentBlack, { 3, 3, 32, 12 }));
    EXPECT_TRUE (image.differsFrom (juce::Colours::transparentBlack, { 0, 0, 38, 1 }));

    // A box bound to a parameter that is no list has no second item to divide by.
    KivComboBox plain;
    plain.setup (filtercutoff);
    plain.addItem ("x", 1);
    plain.setSelectedId (1, juce::dontSendNotification);
    EXPECT_EQ (plain.getNormalisedValue(), 0.0f);
}

TEST (ComboBox, DrawsItsOutlineAndCentredText)
{
    KivComboBox box;
    fill (box, arpspecialmode, 4);
    box.setSelectedId (2, juce::dontSendNotification);
    box.setBounds (0, 0, 75, 18);
    const ComponentImage image (box);
    image.saveForReview ("combo-as-played");

    const auto outline = juce::Colour (0xff969696).darker (0.3f);
    EXPECT_TRUE (isNear (image.at (37, 0), outline, 2)) << image.at (37, 0).toDisplayString (true);
    EXPECT_TRUE (isNear (image.at (37, 17), outline, 2));

    // "AS PLAYED" in the outline's colour, centred.
    const auto text = image.extentUnlike (juce::Colours::transparentBlack, { 2, 2, 71, 14 });
    ASSERT_FALSE (text.isEmpty());
    EXPECT_NEAR (text.getCentreX(), 37, 2);
    EXPECT_GT (text.getWidth(), 40);

    // No arrow or other decoration beside a short text.
    KivComboBox sync;
    fill (sync, arpsyncmode, 3);
    sync.setSelectedId (1, juce::dontSendNotification);
    sync.setBounds (0, 0, 75, 18);
    EXPECT_FALSE (ComponentImage (sync).differsFrom (juce::Colours::transparentBlack, { 50, 3, 22, 12 }));
}
