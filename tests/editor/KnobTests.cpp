// The rotary knob with its info label, and the LCD readout.
#include "ComponentImage.h"
#include "KivInfoLabel.h"
#include "KivKnobComponent.h"
#include "KivLcdInfoLabelComponent.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
struct Knob : public ::testing::Test
{
    Knob()
    {
        // The info label wraps the plain label, whose text is where hovering reports.
        knob.setup (&info, "Cutoff");
        knob.setBounds (0, 0, 37, 37);
    }

    juce::Label label;
    KivInfoLabel info { &label, 2 };
    KivKnobComponent knob;
};
} // namespace

TEST_F (Knob, SetUp)
{
    EXPECT_EQ (knob.getName(), "Cutoff");
    EXPECT_EQ (knob.infoLabel, &info);
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    // The interval is fine enough to leave drag values effectively continuous.
    EXPECT_EQ (knob.getInterval(), 0.0000001);
    EXPECT_FALSE (knob.getWantsKeyboardFocus());
    EXPECT_FALSE (knob.bipolar);
    EXPECT_TRUE (knob.showValueArc);
    EXPECT_EQ (knob.getValue(), 0.5);
}

TEST_F (Knob, DragOfTwoHundredPixelsCoversTheRange)
{
    // The knob starts at 0.5. 100 pixels up reaches 1, and then 50 pixels down gives 0.75, so 200
    // pixels span the whole range.
    SyntheticMouse (knob).drag ({ 18.0f, 18.0f }, { 18.0f, -82.0f });
    EXPECT_DOUBLE_EQ (knob.getValue(), 1.0);
    SyntheticMouse (knob).drag ({ 18.0f, 18.0f }, { 18.0f, 68.0f });
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.75);
}

TEST_F (Knob, HoverReportsNameAndValue)
{
    knob.bipolar = true;
    SyntheticMouse mouse (knob);
    // The cases fit a bipolar text of value minus 0.5 and a plain text of the value itself, with
    // two decimals each.
    const std::pair<double, const char*> cases[] = { { 0.5, "Cutoff 0.00" },
                                                     { 1.0, "Cutoff 0.50" },
                                                     { 0.0, "Cutoff -0.50" } };
    for (const auto& [value, text] : cases)
    {
        knob.setValue (value, juce::dontSendNotification);
        mouse.enter ({ 18.0f, 18.0f });
        EXPECT_EQ (label.getText(), text);
        mouse.exit ({ 40.0f, 18.0f });
    }

    knob.bipolar = false;
    knob.setValue (0.25, juce::dontSendNotification);
    mouse.enter ({ 18.0f, 18.0f });
    EXPECT_EQ (label.getText(), "Cutoff 0.25");

    // A value change alone writes nothing; hovering is what reports.
    knob.setValue (0.75);
    EXPECT_EQ (label.getText(), "Cutoff 0.25");

    // A knob set up without an info label must take a hover without reporting anywhere; the test
    // asserts nothing beyond getting through it.
    KivKnobComponent silent;
    silent.setup (nullptr, "Rel");
    SyntheticMouse (silent).enter ({ 5.0f, 5.0f });
}

TEST (KnobGeometry, FollowsTheWidth)
{
    struct Case
    {
        int width;
        int cx, cy;
        float ring;
        int shadow, rim, cap;
    };
    // Across the cases cx is half the width, truncated, and the ring radius is 0.36 of the width:
    // 37 gives 18 and 13.32.
    const Case cases[] = {
        { 37, 18, 13, 13.32f, 9, 9, 8 },
        { 60, 30, 22, 21.6f, 16, 15, 14 },
        { 100, 50, 37, 36.0f, 27, 26, 24 },
    };
    for (const auto& c : cases)
    {
        const auto g = KivKnobComponent::geometryFor (c.width);
        EXPECT_EQ (g.cx, c.cx) << c.width;
        EXPECT_EQ (g.cy, c.cy) << c.width;
        EXPECT_FLOAT_EQ (g.ringRadius, c.ring) << c.width;
        EXPECT_EQ (g.shadowRadius, c.shadow) << c.width;
        EXPECT_EQ (g.rimRadius, c.rim) << c.width;
        EXPECT_EQ (g.capRadius, c.cap) << c.width;
    }
}

TEST (KnobGeometry, AngleAndPointer)
{
    // The sweep runs 2.355 radians either side of straight up, with 0.5 at zero.
    EXPECT_FLOAT_EQ (KivKnobComponent::angleFor (0.0), -2.355f);
    EXPECT_FLOAT_EQ (KivKnobComponent::angleFor (1.0), 2.355f);
    EXPECT_NEAR (KivKnobComponent::angleFor (0.5), 0.0f, 1.0e-7f);

    const auto g = KivKnobComponent::geometryFor (37);
    struct Case
    {
        float angle;
        bool upward;
    };
    // The cases lie on either side of a quarter turn each way: the end is above the centre at
    // 1.5699 but not at 1.57. The length is 0.7 of 8 at every angle.
    const Case cases[] = {
        { 0.0f, true },    { 1.5699f, true }, { -1.5699f, true }, { 1.57f, false },
        { -1.57f, false }, { 2.355f, false }, { -2.355f, false },
    };
    for (const auto& c : cases)
    {
        const auto pointer = KivKnobComponent::pointerFor (g, c.angle);
        EXPECT_EQ (pointer.getEndY() < (float) g.cy, c.upward) << c.angle;
        EXPECT_NEAR (pointer.getLength(), 0.7f * 8.0f, 1.0e-4f) << c.angle;
    }

    // At 0.5 straight up; at 0 down to the lower left.
    const auto up = KivKnobComponent::pointerFor (g, KivKnobComponent::angleFor (0.5));
    EXPECT_NEAR (up.getEndX(), 18.0f, 1.0e-5f);
    // At 0.5 the pointer ends on the centre column, 8 pixels above the centre row 13.
    EXPECT_FLOAT_EQ (up.getEndY(), 13.0f - 8.0f);
    const auto lowerLeft = KivKnobComponent::pointerFor (g, KivKnobComponent::angleFor (0.0));
    EXPECT_LT (lowerLeft.getEndX(), 18.0f);
    EXPECT_GT (lowerLeft.getEndY(), 13.0f);
}

TEST_F (Knob, DrawsArcsBodyPointerAndName)
{
    // Two points on the ring, up to the left and up to the right of the
    // centre; the body's shadow falls to the lower right, not on them.
    const juce::Point<int> upperLeft (10, 5), upperRight (26, 5);
    const auto alphaAt = [] (const ComponentImage& image, juce::Point<int> p)
    { return image.at (p.x, p.y).getAlpha(); };

    knob.setValue (0.0, juce::dontSendNotification);
    const ComponentImage bare (knob);
    // At 0 the arc is empty, so the point shows only the translucent grey ring, within 3 per
    // channel.
    EXPECT_TRUE (isNear (bare.at (upperLeft.x, upperLeft.y), juce::Colour (0x7f969696), 3))
        << "an empty arc leaves the bare ring";

    knob.setValue (1.0, juce::dontSendNotification);
    const ComponentImage full (knob);
    full.saveForReview ("knob-full");
    EXPECT_GT (alphaAt (full, upperLeft), alphaAt (bare, upperLeft)) << "the arc lies over the ring";
    EXPECT_GT (alphaAt (full, upperRight), alphaAt (bare, upperRight));

    // Bipolar at 0.25: the arc runs from the top counter-clockwise, over the left only.
    knob.bipolar = true;
    knob.setValue (0.25, juce::dontSendNotification);
    const ComponentImage bipolar (knob);
    EXPECT_GT (alphaAt (bipolar, upperLeft), alphaAt (bare, upperLeft));
    // Bipolar at 0.25 the arc covers only the left side, so the right point keeps exactly the bare
    // ring's alpha.
    EXPECT_EQ (alphaAt (bipolar, upperRight), alphaAt (bare, upperRight));

    // The body is near black, the pointer at 0.5 a light line straight up.
    knob.bipolar = false;
    knob.setValue (0.5, juce::dontSendNotification);
    const ComponentImage middle (knob);
    middle.saveForReview ("knob-middle");
    EXPECT_GT (middle.at (18, 7).getBrightness(), 0.4f);
    EXPECT_LT (middle.at (18, 18).getBrightness(), 0.3f);
    // Rows 27 to 36, below the body, hold the drawn name.
    EXPECT_TRUE (middle.differsFrom (juce::Colours::transparentBlack, { 0, 27, 37, 10 })) << "the name";

    // Without the ring and arc only body, pointer and name remain.
    knob.showValueArc = false;
    // With showValueArc off the upper left point gets no paint at all, so its alpha is 0.
    EXPECT_EQ (alphaAt (ComponentImage (knob), upperLeft), 0);
}

TEST (LcdReadout, DrawsAGreenPanelWithDotMatrixText)
{
    KivLcdInfoLabelComponent readout;
    readout.setBounds (0, 0, 80, 22);
    readout.setJustificationType (juce::Justification::centredRight);

    readout.setText ("0.0625", juce::dontSendNotification);
    const ComponentImage image (readout);
    image.saveForReview ("lcd-readout");

    // (70, 200, 70) at alpha 0.5, give or take the rounding of a translucent image.
    const auto panel = image.at (5, 11);
    // The tolerance of 2 allows for rounding in the translucent image.
    EXPECT_TRUE (isNear (panel, juce::Colour (0x7f46c846), 2)) << panel.toDisplayString (true);
    const auto text = image.extentUnlike (panel, { 4, 4, 72, 14 });
    ASSERT_FALSE (text.isEmpty()) << "the text is drawn";
    EXPECT_GE (text.getX(), 10);
    // The text starts 10 to 12 pixels in even though the justification asks for centred right.
    EXPECT_LE (text.getX(), 12) << "always at the left, whatever the label's justification";

    // A text too wide is squeezed, not run past its box.
    readout.setText ("150.0 % 150.0 %", juce::dontSendNotification);
    const auto wide = ComponentImage (readout).extentUnlike (panel, { 4, 4, 72, 14 });
    // The squeezed text must end by column 70, inside the sampled area, which runs from 4 to 76.
    EXPECT_LE (wide.getRight(), 70);
}
