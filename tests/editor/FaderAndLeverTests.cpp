// The panel's fader and lever switch: set-up, value mapping, drawing and drags.
#include "ComponentImage.h"
#include "FilmStripKnob.h"
#include "ImageSlider.h"
#include "ParameterBinding.h"
#include "ParameterIndex.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
// Counts what a slider tells its listeners, as the panel would hear it.
struct SliderLog : public juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider* slider) override { values.push_back (slider->getValue()); }
    void sliderDragStarted (juce::Slider*) override { ++dragsStarted; }
    void sliderDragEnded (juce::Slider*) override { ++dragsEnded; }

    // The values are kept in the order they arrive. The two counters let tests check that each
    // gesture start has a matching end.
    std::vector<double> values;
    int dragsStarted = 0;
    int dragsEnded = 0;
};

struct Fader : public ::testing::Test
{
    Fader()
    {
        // Bound to parameter index 10 and sized 60 by 113; the set-up test expects a travel of 83
        // pixels.
        fader.setup (10);
        fader.setBounds (0, 0, 60, 113);
        fader.addListener (&log);
    }

    ImageSlider fader;
    SliderLog log;
};

struct Lever : public ::testing::Test
{
    // As the panel has them: "VCA Mode" with two positions, "LFO Trigger Mode" with three.
    void make (int positions)
    {
        // Two positions bind to vcamode and any other count to lfotriggermode; the set-up test
        // expects index 26 for the three-position lever.
        lever.setup (positions, positions == 2 ? vcamode : lfotriggermode);
        lever.setBounds (0, 0, 15, 40);
        lever.addListener (&log);
    }

    FilmStripKnob lever;
    SliderLog log;
};

// Colours read from drawn images. The slot colours are compared exactly, and the thumb line within
// a tolerance because of its gradient.
const juce::Colour slotInterior (0xff010101);
const juce::Colour slotEdge (0xff232323);
const juce::Colour thumbLine (0xffaaaaaa); // the middle of its gradient
} // namespace

TEST_F (Fader, IsSetUpAsAFaderBoundToItsParameter)
{
    EXPECT_EQ (fader.travel, 83);
    EXPECT_EQ (fader.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (fader.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (fader.getMinimum(), 0.0);
    EXPECT_EQ (fader.getMaximum(), 1.0);
    EXPECT_EQ (fader.getInterval(), (double) 0.001f);
    EXPECT_FALSE (fader.getSliderSnapsToMousePosition());
    EXPECT_FALSE (fader.getWantsKeyboardFocus());
    EXPECT_EQ (ParameterBinding::parameterOf (fader), 10);
}

TEST_F (Fader, ThumbOffsetFollowsTheValue)
{
    // The expected offsets match (1 - value) x 83 truncated: 0.5 gives 41.5 and so 41, 0.25 gives
    // 62.25 and so 62, and 0.999 gives 0.083 and so 0.
    const std::pair<double, int> cases[] = { { 1.0, 0 }, { 0.0, 83 }, { 0.5, 41 }, { 0.25, 62 }, { 0.999, 0 } };
    for (const auto& [value, offset] : cases)
    {
        fader.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (fader.getThumbOffset(), offset) << value;
    }
    EXPECT_TRUE (log.values.empty()) << "a value written without notification reaches no listener";
}

TEST_F (Fader, DrawsTheThumbWhereItsValuePutsIt)
{
    // The thumb's bright line (rows Y + 11 and Y + 12) and the dark slot between thumb positions.
    const std::pair<double, int> cases[] = { { 1.0, 0 }, { 0.0, 83 }, { 0.5, 41 } };
    for (const auto& [value, y] : cases)
    {
        fader.setValue (value, juce::dontSendNotification);
        const ComponentImage image (fader);
        EXPECT_TRUE (isNear (image.at (24, y + 11), thumbLine, 6)) << value;
        EXPECT_TRUE (isNear (image.at (24, y + 12), thumbLine, 6)) << value;
        EXPECT_LT (image.at (24, y + 8).getBrightness(), 0.25f) << "the thumb's dark face";
        // Away from the thumb the slot shows, centred on x = 24.
        const int freeRow = y == 41 ? 20 : 60;
        // The rows sampled are away from the thumb: row 20 is above the thumb at offset 41, and
        // row 60 lies between the thumb at offset 0 and the one at 83.
        EXPECT_EQ (image.at (24, freeRow), slotInterior) << value;
        EXPECT_EQ (image.at (21, freeRow), slotEdge) << value;
        image.saveForReview ("fader-" + juce::String (value));
    }
}

TEST_F (Fader, ClickWithoutMovementKeepsTheValue)
{
    fader.setValue (0.3, juce::dontSendNotification);
    const double before = fader.getValue();
    // A press and release at one point still counts as one gesture, but the value stays and no
    // value change reaches the listeners.
    SyntheticMouse (fader).click ({ 24.0f, 60.0f });
    EXPECT_EQ (fader.getValue(), before);
    EXPECT_TRUE (log.values.empty());
    EXPECT_EQ (log.dragsStarted, 1);
    EXPECT_EQ (log.dragsEnded, 1);
}

TEST_F (Fader, DragsMoveTheThumbWithThePointer)
{
    struct Case
    {
        double from;
        float pixelsUp;
        double to;
    };
    // The whole 83-pixel travel spans 0 to 1, so 20.75 pixels down from 1 is a quarter of the
    // range, giving 0.75. The 0.0011 tolerance covers the 0.001 interval.
    const Case cases[] = {
        { 0.0, 83.0f, 1.0 },    // the whole travel covers the range
        { 0.0, 41.5f, 0.5 },    // half of it, half the range
        { 1.0, -20.75f, 0.75 }, // downward
        { 0.5, 200.0f, 1.0 },   // past the end stops there
        { 0.5, -200.0f, 0.0 },
    };
    for (const auto& c : cases)
    {
        fader.setValue (c.from, juce::dontSendNotification);
        // The log is cleared for each case, so it holds only what this drag reports.
        log = {};
        SyntheticMouse (fader).drag ({ 24.0f, 60.0f }, { 24.0f, 60.0f - c.pixelsUp });
        EXPECT_NEAR (fader.getValue(), c.to, 0.0011) << c.from << " " << c.pixelsUp;
        EXPECT_EQ (log.dragsStarted, 1);
        EXPECT_EQ (log.dragsEnded, 1);
        EXPECT_FALSE (log.values.empty());
    }
}

TEST_F (Fader, AWheelNotchIsAFineStep)
{
    fader.setValue (0.5, juce::dontSendNotification);
    // One notch changes the value once, by less than 0.05, and is reported as a gesture of its
    // own.
    SyntheticMouse (fader).turnWheel ({ 24.0f, 60.0f }, 1);
    ASSERT_EQ (log.values.size(), 1u);
    EXPECT_GT (fader.getValue(), 0.5);
    EXPECT_LT (fader.getValue(), 0.55);
    EXPECT_EQ (log.dragsStarted, 1);
    EXPECT_EQ (log.dragsEnded, 1);
}

TEST_F (Fader, DoubleClickResetsOnlyWhereAsked)
{
    fader.setValue (0.8, juce::dontSendNotification);
    SyntheticMouse (fader).doubleClick ({ 24.0f, 30.0f });
    EXPECT_NEAR (fader.getValue(), 0.8, 1.0e-6) << "a fader does not react to a double-click by itself";

    fader.setDoubleClickReturnValue (true, 0.5);
    SyntheticMouse (fader).doubleClick ({ 24.0f, 30.0f });
    // 0.5 is snapped to multiples of the float interval 0.001 widened to double, so the exact
    // result is 500 times that double rather than 0.5.
    EXPECT_EQ (fader.getValue(), 500 * (double) 0.001f) << "the middle, snapped to the interval";
}

TEST_F (Lever, IsSetUpAsALeverBoundToItsParameter)
{
    make (3);
    EXPECT_EQ (lever.numPositions, 3);
    EXPECT_EQ (lever.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (lever.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (lever.getInterval(), (double) 0.001f);
    EXPECT_FALSE (lever.getWantsKeyboardFocus());
    EXPECT_EQ (ParameterBinding::parameterOf (lever), 26);
}

TEST_F (Lever, PositionsFollowTheValue)
{
    struct Case
    {
        int positions;
        double value;
        int position;
        float ballOffset;
    };
    // The cases fit position = value x (positions - 1), rounded to nearest with halves going up.
    // With three positions, 0.25 x 2 = 0.5 gives position 1, and 0.749 x 2 = 1.498 also gives 1.
    // The ball's offset runs from 25 at the bottom position to 0 at the top.
    const Case cases[] = {
        { 2, 0.0, 0, 25.0f }, { 2, 0.499, 0, 25.0f }, { 2, 0.5, 1, 0.0f },     { 2, 1.0, 1, 0.0f },
        { 3, 0.0, 0, 25.0f }, { 3, 0.249, 0, 25.0f }, { 3, 0.25, 1, 12.5f },   { 3, 0.749, 1, 12.5f },
        { 3, 0.75, 2, 0.0f }, { 3, 1.0, 2, 0.0f },    { 3, 0.2499, 1, 12.5f }, // snapped to the interval first:
                                                                               // 0.25000001
    };
    for (const auto& c : cases)
    {
        make (c.positions);
        lever.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (lever.getPosition(), c.position) << c.positions << " " << c.value;
        EXPECT_FLOAT_EQ (lever.getBallOffset(), c.ballOffset) << c.positions << " " << c.value;
    }
    // After the last case the value holds 0.2499 snapped to 250 times the float interval, which is
    // why it counts as position 1.
    EXPECT_EQ (lever.getValue(), 250 * (double) 0.001f);
    EXPECT_TRUE (log.values.empty());
}

TEST_F (Lever, DrawsTheBallAtItsPosition)
{
    make (3);
    const juce::Colour slot (0xff121212);
    const std::pair<double, int> cases[] = { { 0.0, 25 }, { 0.5, 12 }, { 1.0, 0 } };
    for (const auto& [value, y] : cases)
    {
        lever.setValue (value, juce::dontSendNotification);
        const ComponentImage image (lever);
        // The ball's centre is bright, the track's slot far from it dark.
        EXPECT_GT (image.at (7, y + 7).getBrightness(), 0.45f) << value;
        // The slot is sampled at the end away from the ball: row 34 when the ball is near the top,
        // row 3 otherwise.
        EXPECT_EQ (image.at (7, y < 12 ? 34 : 3), slot) << value;
        image.saveForReview ("lever-" + juce::String (value));
    }
}

TEST_F (Lever, DragsTenPixelsPerPosition)
{
    struct Case
    {
        int positions;
        double from;
        float pixelsUp;
        double to;
    };
    // The full range takes ten pixels per position, so 30 pixels with three positions and 20 with
    // two. Ten pixels up from 0 therefore gives a third, 0.333 after snapping, and ten down from 1
    // with two positions gives 0.5.
    const Case cases[] = {
        { 3, 0.0, 10.0f, 333 * (double) 0.001f }, // a third, snapped to the interval, not quantised
        { 3, 0.0, 30.0f, 1.0 },
        { 2, 0.0, 20.0f, 1.0 },
        { 2, 1.0, -10.0f, 500 * (double) 0.001f },
        { 3, 0.5, 100.0f, 1.0 },
    };
    for (const auto& c : cases)
    {
        make (c.positions);
        lever.setValue (c.from, juce::dontSendNotification);
        log = {};
        SyntheticMouse (lever).drag ({ 7.0f, 20.0f }, { 7.0f, 20.0f - c.pixelsUp });
        EXPECT_DOUBLE_EQ (lever.getValue(), c.to) << c.positions << " " << c.pixelsUp;
        EXPECT_EQ (log.dragsStarted, 1);
        EXPECT_EQ (log.dragsEnded, 1);
    }
    make (3);
    lever.setValue (0.0, juce::dontSendNotification);
    SyntheticMouse (lever).drag ({ 7.0f, 20.0f }, { 7.0f, 10.0f });
    // 0.333 x 2 = 0.666, which rounds to position 1.
    EXPECT_EQ (lever.getPosition(), 1) << "a third of the range draws in the middle";
}

TEST_F (Lever, EachWheelNotchMovesOneWholePosition)
{
    struct Case
    {
        int positions;
        double from;
        int notches;
        float to;
        int moves;
    };
    // Each notch moves one position from the position shown, not from the raw value, and stops at
    // the ends. 0.2 shows position 0, so one notch up gives 0.5. From 0.5, three notches down move
    // once to 0 and then do nothing, so only one move is counted.
    const Case cases[] = {
        { 3, 0.0, 1, 0.5f, 1 },  { 3, 0.0, 2, 1.0f, 2 },  { 3, 1.0, -1, 0.5f, 1 },
        { 3, 0.5, -3, 0.0f, 1 }, { 3, 1.0, 1, 1.0f, 0 },  { 3, 0.0, -1, 0.0f, 0 },
        { 3, 0.2, 1, 0.5f, 1 },  { 3, 0.3, -1, 0.0f, 1 }, // from the position it shows
        { 2, 0.0, 1, 1.0f, 1 },  { 2, 1.0, -1, 0.0f, 1 }, { 2, 0.5, -1, 0.0f, 1 },
        { 2, 0.49, 1, 1.0f, 1 },
    };
    for (const auto& c : cases)
    {
        make (c.positions);
        lever.setValue (c.from, juce::dontSendNotification);
        log = {};
        SyntheticMouse (lever).turnWheel ({ 7.0f, 20.0f }, c.notches);
        const auto trace =
            juce::String (c.positions) + " from " + juce::String (c.from) + " by " + juce::String (c.notches);
        EXPECT_EQ ((float) lever.getValue(), c.to) << trace;
        // Each notch that moves the lever is a gesture of its own with the
        // value of a position, never one between them.
        EXPECT_EQ ((int) log.values.size(), c.moves) << trace;
        EXPECT_EQ (log.dragsStarted, c.moves) << trace;
        EXPECT_EQ (log.dragsEnded, c.moves) << trace;
        for (const double value : log.values)
        {
            const float sent = (float) value;
            // Mapping each sent value to its position and back must give the same value, so every
            // sent value sits exactly on a position.
            EXPECT_EQ (valueForPosition (positionForValue (sent, c.positions), c.positions), sent) << trace;
        }
    }
}
