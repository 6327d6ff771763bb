// The panel's controls: each in its place, of its kind, bound to its
// parameter, stacked in the order that gives overlaps to the right-hand
// control, and the lists with their items.
#include "FilmStripKnob.h"
#include "ImageSlider.h"
#include "ImageToggleButton.h"
#include "KivComboBox.h"
#include "OpenEditor.h"
#include "ParameterBinding.h"
#include "ParameterTable.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// The kinds of control the table tells apart. `kindOf` reads one from a live component and
// `kindForTable` from the parameter table, and for every bound control the two must agree with the
// row.
enum class Kind
{
    fader,
    lever,
    led,
    text,
    list,
    readout
};

// One row of the expected layout, with bounds in panel coordinates. Only faders and levers have
// their own helpers below that fill in a fixed size, so most rows state just a position.
struct Expected
{
    Kind kind;
    int parameter; // -1: none
    juce::Rectangle<int> bounds;
    // The SC row and the text buttons leave this at zero. Levers compare it with the knob's
    // positions and LEDs with their cap kind.
    int option = 0;                // lever positions or cap kind
    const char* caption = nullptr; // text buttons
    bool momentary = false;
};

// Every fader is 60 by 113, so `fader (1, 29, 88)` becomes { 29, 88, 60, 113 }.
Expected fader (int p, int x, int y)
{
    return { Kind::fader, p, { x, y, 60, 113 } };
}
// Levers are 15 by 40. Their position count is checked against the knob and against the parameter
// table.
Expected lever (int p, int x, int y, int positions)
{
    return { Kind::lever, p, { x, y, 15, 40 }, positions };
}
// LED buttons are 42 by 62, and the cap kind tells apart the looks of neighbouring buttons.
Expected led (int p, int x, int y, int cap)
{
    return { Kind::led, p, { x, y, 42, 62 }, cap };
}
// Text buttons are 18 high. The SC button is written out in full in the table because it is 22
// high and bound to no parameter.
Expected text (int p, int x, int y, int w, const char* caption, bool momentary = false)
{
    return { Kind::text, p, { x, y, w, 18 }, 0, caption, momentary };
}
Expected list (int p, int x, int y, int w)
{
    return { Kind::list, p, { x, y, w, 18 } };
}
// Readouts have no parameter, so they get -1, and the test only checks their place and that they
// carry no binding.
Expected readout (int x, int y, int w)
{
    return { Kind::readout, -1, { x, y, w, 18 } };
}

// The panel's children in the order they are added.
const Expected controlTable[] = {
    fader (1, 29, 88),
    fader (2, 75, 88),
    lever (3, 131, 119, 3),
    led (4, 174, 100, 0),
    led (5, 208, 100, 1),
    led (6, 242, 100, 2),
    fader (7, 288, 88),
    fader (8, 334, 88),
    fader (9, 405, 88),
    fader (10, 476, 88),
    fader (11, 522, 88),
    lever (12, 577, 119, 2),
    fader (13, 630, 88),
    fader (14, 677, 88),
    fader (15, 722, 88),
    fader (16, 29, 256),
    fader (17, 100, 256),
    lever (18, 172, 285, 3),
    lever (19, 230, 285, 2),
    fader (20, 293, 256),
    fader (21, 338, 256),
    fader (22, 385, 256),
    fader (23, 430, 256),
    fader (24, 502, 256),
    fader (25, 546, 256),
    lever (26, 602, 285, 3),
    readout (605, 334, 78),
    readout (160, 334, 50),
    list (29, 646, 266, 38),
    { Kind::text, -1, { 210, 10, 30, 22 }, 0, "SC", true },
    text (27, 646, 310, 38, "MAN"),
    text (54, 646, 288, 38, "INV"),
    led (30, 700, 267, 1),
    led (31, 734, 267, 2),
    led (32, 545, 422, 0),
    led (33, 579, 422, 0),
    lever (34, 625, 450, 3),
    lever (35, 680, 450, 3),
    fader (36, 717, 422),
    readout (551, 500, 50),
    list (52, 605, 500, 19),
    list (53, 628, 500, 75),
    fader (41, 234, 422),
    fader (40, 280, 422),
    fader (39, 326, 422),
    fader (38, 372, 422),
    fader (43, 164, 422),
    lever (42, 120, 450, 3),
    text (55, 122, 500, 35, "POLY"),
    text (37, 442, 412, 95, "KEEP"),
    text (46, 442, 434, 95, "HOLD"),
    text (47, 442, 456, 95, "EXT 16"),
    text (48, 442, 478, 95, "MIDI CLK"),
    text (49, 442, 500, 95, "HOST"),
    list (51, 24, 434, 40),
    list (50, 69, 434, 40),
    text (44, 24, 456, 85, "MIDI LEARN"),
    text (45, 24, 478, 85, "PANIC", true),
    text (28, 24, 500, 85, "LFO TRIG"),
};

// The casts are tried in turn and the first match wins. Anything left over must be a
// `juce::Label`. Otherwise the expectation fails, but it still returns readout so the rest of the
// row is checked.
Kind kindOf (juce::Component& c)
{
    if (dynamic_cast<ImageSlider*> (&c) != nullptr)
        return Kind::fader;
    if (dynamic_cast<FilmStripKnob*> (&c) != nullptr)
        return Kind::lever;
    if (dynamic_cast<ImageToggleButton*> (&c) != nullptr)
        return Kind::led;
    if (dynamic_cast<KivButton*> (&c) != nullptr)
        return Kind::text;
    if (dynamic_cast<KivComboBox*> (&c) != nullptr)
        return Kind::list;
    EXPECT_NE (dynamic_cast<juce::Label*> (&c), nullptr) << "an unknown kind of control";
    return Kind::readout;
}

// The table's button kind does not say whether a button is an LED or a text button, so the
// caller's flag decides that case.
Kind kindForTable (int parameter, bool isLed)
{
    switch (ParameterTable::get (parameter).kind)
    {
        case ParameterKind::continuous: return Kind::fader;
        case ParameterKind::lever: return Kind::lever;
        case ParameterKind::list: return Kind::list;
        case ParameterKind::button: break;
    }
    return isLed ? Kind::led : Kind::text;
}

// Each test gets its own freshly opened editor, so values set in one test do not carry into the
// next.
class PanelLayoutTest : public ::testing::Test
{
protected:
    OpenEditor open;
};
} // namespace

TEST_F (PanelLayoutTest, EveryControlInItsPlaceAndOrder)
{
    auto& panel = open.panel();
    const int numControls = (int) std::size (controlTable);
    // One extra child is the preset bar. The ASSERT stops the test before the loop indexes
    // children that are not there.
    ASSERT_EQ (panel.getNumChildComponents(), numControls + 1) << "the dialog is not a child yet";

    // The preset bar comes last, above every control, at the top centre.
    EXPECT_EQ (panel.getChildComponent (numControls), &panel.presetBar);
    EXPECT_EQ (panel.presetBar.getBounds(), juce::Rectangle<int> (248, 10, 300, 22));
    EXPECT_TRUE (panel.presetBar.isVisible());

    // Collects every bound parameter. A second control bound to the same parameter would fail the
    // `getControl` check below, because that returns a single component.
    std::set<int> parameters;
    for (int i = 0; i < numControls; ++i)
    {
        const auto& expected = controlTable[i];
        auto& control = *panel.getChildComponent (i);
        // The trace counts from 1, while the child index counts from 0.
        SCOPED_TRACE ("order " + std::to_string (i + 1) + ", parameter " + std::to_string (expected.parameter));

        EXPECT_EQ (control.getBounds(), expected.bounds);
        EXPECT_TRUE (control.isVisible());
        EXPECT_EQ (kindOf (control), expected.kind);
        // Readouts must not carry the binding property, and they skip every check that follows.
        if (expected.kind == Kind::readout)
        {
            EXPECT_FALSE (control.getProperties().contains (ParameterBinding::property));
            continue;
        }
        EXPECT_EQ (ParameterBinding::parameterOf (control), expected.parameter);
        // Only the SC button reaches this point with -1. It has a binding of -1 but no
        // `getControl` entry.
        if (expected.parameter >= 0)
        {
            EXPECT_EQ (panel.getControl (expected.parameter), &control);
            EXPECT_EQ (kindForTable (expected.parameter, expected.kind == Kind::led), expected.kind)
                << "the parameter table's kind";
            parameters.insert (expected.parameter);
        }

        if (auto* lever = dynamic_cast<FilmStripKnob*> (&control))
        {
            EXPECT_EQ (lever->numPositions, expected.option);
            // The lever's position count must match both the row and the parameter table.
            EXPECT_EQ (lever->numPositions, ParameterTable::get (expected.parameter).positions);
        }
        if (auto* ledButton = dynamic_cast<ImageToggleButton*> (&control))
        {
            EXPECT_EQ (ledButton->capKind, expected.option);
        }
        if (auto* textButton = dynamic_cast<KivButton*> (&control))
        {
            EXPECT_EQ (textButton->text, expected.caption);
            EXPECT_EQ (textButton->isMomentary(), expected.momentary);
        }
    }

    // Every parameter from 1 to 55 has exactly one control; "--" has none.
    EXPECT_EQ (parameters.size(), 55u);
    // Together with the size of 55, the smallest value 1 and the largest 55 mean every number from
    // 1 to 55 is present.
    EXPECT_EQ (*parameters.begin(), 1);
    EXPECT_EQ (*parameters.rbegin(), 55);
    // Parameter 0 has no control at all.
    EXPECT_EQ (panel.getControl (0), nullptr);

    // These are zero-based child indices: 29 is the SC row, 26 and 27 are the two upper readouts,
    // and 39 is the readout at x 551.
    EXPECT_EQ (&panel.serviceControlButton, panel.getChildComponent (29));
    EXPECT_EQ (&panel.lfoRateLabel, panel.getChildComponent (26));
    EXPECT_EQ (&panel.masterTuneLabel, panel.getChildComponent (27));
    EXPECT_EQ (&panel.arpRateLabel, panel.getChildComponent (39));
}

// Items are checked in menu order, which need not follow their IDs. Parameter 29 lists TRI first,
// and its ID is 2.
TEST_F (PanelLayoutTest, ListsHoldTheirItemsInMenuOrder)
{
    struct Case
    {
        int parameter;
        std::vector<std::pair<const char*, int>> items;
    };
    const Case cases[] = {
        { 29, { { "TRI", 2 }, { "SINE", 1 }, { "SAW", 3 }, { "REC", 4 }, { "RND", 5 } } },
        { 52, { { "-", 1 }, { "T", 2 }, { ".", 3 } } },
        { 53, { { "NORMAL", 1 }, { "AS PLAYED", 2 }, { "RANDOM", 3 }, { "U & D II", 4 } } },
        { 50,
          { { "1", 1 },
            { "2", 2 },
            { "3", 3 },
            { "4", 4 },
            { "5", 5 },
            { "6", 6 },
            { "7", 7 },
            { "8", 8 },
            { "9", 9 },
            { "10", 10 },
            { "11", 11 },
            { "12", 12 } } },
    };
    for (const auto& c : cases)
    {
        auto& box = open.control<KivComboBox> (c.parameter);
        // The ASSERT keeps the item loop from reading past the expected vector when the counts
        // differ.
        ASSERT_EQ (box.getNumItems(), (int) c.items.size()) << c.parameter;
        for (int i = 0; i < box.getNumItems(); ++i)
        {
            EXPECT_EQ (box.getItemText (i), c.items[(size_t) i].first) << c.parameter;
            EXPECT_EQ (box.getItemId (i), c.items[(size_t) i].second) << c.parameter;
        }
    }

    // Transpose holds 25 items from -12 to 12, and each ID is the index plus one. Index 0 is "-12"
    // with ID 1, and index 12 is "0" with ID 13.
    auto& transpose = open.control<KivComboBox> (51);
    ASSERT_EQ (transpose.getNumItems(), 25);
    for (int i = 0; i < 25; ++i)
    {
        EXPECT_EQ (transpose.getItemText (i), juce::String (i - 12));
        EXPECT_EQ (transpose.getItemId (i), i + 1);
    }
}

// `getComponentAt` returns the topmost child under the point, and children added later lie on top.
// Each pair therefore depends on the table adding the right-hand control after the left one.
// Faders 1 and 2 span x 29..88 and 75..134, so x 80 lies in both.
TEST_F (PanelLayoutTest, OverlapsGoToTheRightHandControl)
{
    auto& panel = open.panel();
    // Points in the strip two neighbours share, and the one that takes a click there.
    struct Case
    {
        int left, right;
        juce::Point<int> point;
    };
    const Case cases[] = {
        { 1, 2, { 80, 150 } },    { 7, 8, { 340, 150 } },   { 10, 11, { 530, 150 } }, { 13, 14, { 685, 150 } },
        { 14, 15, { 730, 150 } }, { 20, 21, { 345, 300 } }, { 21, 22, { 390, 300 } }, { 22, 23, { 440, 300 } },
        { 24, 25, { 555, 300 } }, { 41, 40, { 285, 470 } }, { 40, 39, { 330, 470 } }, { 39, 38, { 380, 470 } },
        { 4, 5, { 212, 140 } },   { 5, 6, { 246, 140 } },   { 30, 31, { 738, 300 } }, { 32, 33, { 583, 460 } },
    };
    for (const auto& c : cases)
    {
        auto* left = panel.getControl (c.left);
        auto* right = panel.getControl (c.right);
        // Both ASSERTs make sure the point really is in the shared strip; otherwise the click
        // check would prove nothing.
        ASSERT_TRUE (left->getBounds().contains (c.point)) << c.left;
        ASSERT_TRUE (right->getBounds().contains (c.point)) << c.right;
        EXPECT_EQ (panel.getComponentAt (c.point), right) << c.left << " and " << c.right;
    }
}

TEST (PanelLayout, ThePresetBarTakesTheClicksOnItAtAnyScale)
{
    // The scale is stored in the settings before the editor is built, so the editor opens at 1.5.
    OpenEditor open ([] (KivCore& core) { core.getSettingsStore().setEditorScale (1.5f); });
    auto& bar = open.panel().presetBar;
    // `getComponentAt` finds nothing in a component that is not visible, so the editor is shown
    // first.
    open.editor().setVisible (true);
    // Points of the panel; the editor finds what lies under them scaled.
    const std::pair<juce::Point<float>, juce::Component*> cases[] = {
        { { 252.0f, 20.0f }, &bar.getPreviousButton() },
        { { 398.0f, 12.0f }, &bar.getChooser() },
        { { 544.0f, 30.0f }, &bar.getNextButton() },
    };
    for (const auto& [point, expected] : cases)
        EXPECT_EQ (open.editor().getComponentAt ((point * 1.5f).roundToInt()), expected) << point.toString();
}

TEST_F (PanelLayoutTest, OnlyTheMasterTuneFaderReturnsToTheMiddleOnADoubleClick)
{
    // Only controls that are faders are tried; every other kind is skipped.
    for (int parameter = 1; parameter < numParameters; ++parameter)
    {
        auto* fader = dynamic_cast<ImageSlider*> (open.panel().getControl (parameter));
        if (fader == nullptr)
            continue;
        // The value is set without notification, so 0.2 is the starting point the double-click
        // either keeps or resets.
        fader->setValue (0.2, juce::dontSendNotification);
        SyntheticMouse (*fader).doubleClick ({ 24.0f, 60.0f });
        // Every fader but master fine tune must still hold 0.2, and master fine tune must be back
        // at 0.5.
        EXPECT_NEAR (fader->getValue(), parameter == masterfinetune ? 0.5 : 0.2, 1.0e-6) << parameter;
    }
    // The reset reaches the core's parameter and the master tune readout as well, which then shows
    // "0.00".
    EXPECT_EQ (open.core().getParameter (masterfinetune), 0.5f);
    EXPECT_EQ (open.panel().masterTuneLabel.getText(), "0.00");
}
