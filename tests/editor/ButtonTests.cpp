// The LED toggle, the text button and the arrow button: set-up, clicks, the
// momentary timer and drawing.
#include "ComponentImage.h"
#include "ImageToggleButton.h"
#include "KivArrowButton.h"
#include "KivButton.h"
#include "OnScreen.h"
#include "ParameterBinding.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
// What the panel's listener would see: the toggle state at each click.
struct ClickLog : public juce::Button::Listener
{
    void buttonClicked (juce::Button* button) override { states.push_back (button->getToggleState()); }
    // One entry per buttonClicked call, in order; setToggleState with dontSendNotification adds
    // none.
    std::vector<bool> states;
};

// Sets bounds at the origin, makes the button visible and adds the log as a listener, before any
// click or drawing in the tests.
template <typename ButtonType> void place (ButtonType& button, ClickLog& log, int width, int height)
{
    button.setBounds (0, 0, width, height);
    button.setVisible (true);
    button.addListener (&log);
}
} // namespace

TEST (Buttons, SetUp)
{
    ImageToggleButton led;
    // setup takes the cap kind and then the parameter index; orangeCap is stored as cap kind 2.
    led.setup (ImageToggleButton::orangeCap, 6);
    EXPECT_EQ (led.getName(), "no name");
    EXPECT_FALSE (led.isMomentary());
    EXPECT_EQ (led.capKind, 2);
    EXPECT_TRUE (led.getClickingTogglesState());
    EXPECT_FALSE (led.getWantsKeyboardFocus());
    EXPECT_EQ (ParameterBinding::parameterOf (led), 6);

    KivButton text;
    // The third argument makes the button momentary. The caption becomes the button text while the
    // component name stays empty.
    text.setup ("PANIC", 45, true);
    EXPECT_EQ (text.getName(), "");
    EXPECT_EQ (text.getButtonText(), "PANIC");
    EXPECT_EQ (text.text, "PANIC");
    EXPECT_TRUE (text.isMomentary());
    EXPECT_TRUE (text.getClickingTogglesState());
    EXPECT_EQ (text.backgroundColour, juce::Colour (0x00000000));
    EXPECT_EQ (text.textColour, juce::Colour (0xffa0a0a0));
    EXPECT_EQ (ParameterBinding::parameterOf (text), 45);

    KivButton unbound;
    // A parameter index of -1 leaves the button unbound.
    unbound.setup ("SC", -1, true);
    EXPECT_EQ (ParameterBinding::parameterOf (unbound), -1);

    KivArrowButton arrow;
    // With false, the arrow does not point left, as pointsLeft confirms; the arrow button has no
    // parameter.
    arrow.setup (false);
    EXPECT_FALSE (arrow.pointsLeft);
    EXPECT_TRUE (arrow.isMomentary());
    EXPECT_EQ (arrow.fillColour, juce::Colour (0x00000000));
    EXPECT_EQ (arrow.outlineColour, juce::Colour (0xff969696));
    EXPECT_EQ (ParameterBinding::parameterOf (arrow), -1);
}

TEST (Buttons, LatchingButtonsFlipOnEveryClick)
{
    ImageToggleButton led;
    KivButton text;
    ClickLog ledLog, textLog;
    led.setup (0, 32);
    text.setup ("HOLD", 46, false);
    place (led, ledLog, 42, 62);
    place (text, textLog, 95, 18);

    // Three clicks on each button. Every latching click flips the state and reports the new one,
    // starting from off.
    for (int i = 0; i < 3; ++i)
    {
        clickCentre (led);
        clickCentre (text);
    }
    EXPECT_EQ (ledLog.states, (std::vector<bool> { true, false, true }));
    EXPECT_EQ (textLog.states, (std::vector<bool> { true, false, true }));
    // A latching KivButton starts no timer.
    EXPECT_FALSE (text.isTimerRunning());

    // The panel's refresh writes states without notification.
    led.setToggleState (false, juce::dontSendNotification);
    text.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (ledLog.states.size(), 3u);
    EXPECT_EQ (textLog.states.size(), 3u);
}

TEST (Buttons, MomentaryButtonsReportOnAndTurnOffQuietly)
{
    KivButton panic;
    KivArrowButton next;
    ClickLog panicLog, nextLog;
    panic.setup ("PANIC", 45, true);
    next.setup (false);
    place (panic, panicLog, 85, 18);
    place (next, nextLog, 20, 22);

    // Both button types are driven through their MomentaryButton base, so the same checks apply to
    // each.
    for (auto* button : { static_cast<MomentaryButton*> (&panic), static_cast<MomentaryButton*> (&next) })
    {
        auto& log = button == &panic ? panicLog : nextLog;
        // Two clicks in a row both report on, because a momentary click never toggles the button
        // off.
        clickCentre (*button);
        clickCentre (*button);
        EXPECT_EQ (log.states, (std::vector<bool> { true, true })) << "every click reports on";
        EXPECT_TRUE (button->getToggleState());
        EXPECT_TRUE (button->isTimerRunning());
        EXPECT_EQ (button->getTimerInterval(), 200);

        // The timer turns it off and tells no listener.
        ASSERT_TRUE (OnScreen::runUntil ([&] { return ! button->getToggleState(); }));
        // The timer stops itself after turning the button off, and the log gains no third entry.
        EXPECT_FALSE (button->isTimerRunning());
        EXPECT_EQ (log.states.size(), 2u);
    }
}

TEST (Buttons, MomentaryButtonStaysOnForTwoHundredMillisecondsAfterTheLastClick)
{
    KivButton panic;
    ClickLog log;
    panic.setup ("PANIC", 45, true);
    place (panic, log, 85, 18);

    clickCentre (panic);
    const double firstClick = juce::Time::getMillisecondCounterHiRes();
    // The second click comes at least 100 ms after the first, inside the 200 ms on period, so the
    // button is still on and its timer restarts from the second click.
    OnScreen::runUntil ([&] { return juce::Time::getMillisecondCounterHiRes() >= firstClick + 100.0; });
    clickCentre (panic);
    const double secondClick = juce::Time::getMillisecondCounterHiRes();

    ASSERT_TRUE (OnScreen::runUntil ([&] { return ! panic.getToggleState(); }));
    const double off = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (log.states, (std::vector<bool> { true, true }));
    // A busy machine may be late, never early.
    EXPECT_GE (off - secondClick, 195.0);
}

TEST (Buttons, LedDrawsItsCapColourAndLightsWhenOn)
{
    ImageToggleButton led;
    ClickLog log;
    led.setup (0, 4);
    place (led, log, 42, 62);

    // Kinds 3 and -1 give the same colour as kind 0, so kinds outside 0 to 2 fall back to it.
    EXPECT_EQ (ImageToggleButton::capColourFor (0), juce::Colour (0xffb8b9bb));
    EXPECT_EQ (ImageToggleButton::capColourFor (1), juce::Colour (0xffab8b09));
    EXPECT_EQ (ImageToggleButton::capColourFor (2), juce::Colour (0xffa96c1c));
    EXPECT_EQ (ImageToggleButton::capColourFor (3), juce::Colour (0xffb8b9bb));
    EXPECT_EQ (ImageToggleButton::capColourFor (-1), juce::Colour (0xffb8b9bb));

    // capKind is set directly and the button redrawn, so every kind, including the out-of-range
    // ones, is drawn both off and on.
    for (int kind : { 0, 1, 2, 3, -1 })
    {
        led.capKind = kind;
        const auto cap = ImageToggleButton::capColourFor (kind);
        for (bool on : { false, true })
        {
            led.setToggleState (on, juce::dontSendNotification);
            const ComponentImage image (led);
            // The cap's face starts in the cap colour at its top-left corner
            // and darkens toward the middle; its surround is near black.
            EXPECT_TRUE (isNear (image.at (8, 32), cap, 16)) << kind << " " << image.at (8, 32).toDisplayString (true);
            EXPECT_LT (image.at (21, 45).getBrightness(), cap.getBrightness());
            EXPECT_EQ (image.at (4, 45), juce::Colour (0xff020202));
            // The LED's centre: dark red when off, bright red when on.
            const auto light = image.at (21, 20);
            EXPECT_GT (light.getRed(), light.getGreen() + 40);
            EXPECT_NEAR (light.getRed(), on ? 0xaa : 0x44, 8);
            // The glow around a lit LED.
            EXPECT_EQ (image.at (21, 4).getAlpha() > 0, on);
            // Only the kind 1 pair is saved for review.
            if (kind == 1)
                image.saveForReview (juce::String ("led-yellow-") + (on ? "on" : "off"));
        }
    }
}

TEST (Buttons, TextButtonDrawsFullGreyWhenOnAndDarkerWhenOff)
{
    KivButton button;
    ClickLog log;
    button.setup ("HOST", 49, false);
    place (button, log, 95, 18);

    // Captured while off, before the toggle state is set.
    const auto off = ComponentImage (button);
    button.setToggleState (true, juce::dontSendNotification);
    const auto on = ComponentImage (button);
    on.saveForReview ("text-button-on");

    // The outline's straight top edge, and the text's extent in the middle.
    EXPECT_TRUE (isNear (on.at (47, 0).withAlpha ((juce::uint8) 255), juce::Colour (0xffa0a0a0), 3));
    EXPECT_TRUE (
        isNear (off.at (47, 0).withAlpha ((juce::uint8) 255), juce::Colour (0xffa0a0a0).contrasting (0.3f), 3));
    EXPECT_LT (off.at (47, 0).getBrightness(), on.at (47, 0).getBrightness());
    // Searches inside the outline for pixels that are not transparent black; their centre should
    // sit near x 47, the midpoint of the 95-pixel width.
    const auto text = on.extentUnlike (juce::Colours::transparentBlack, { 6, 3, 83, 12 });
    EXPECT_FALSE (text.isEmpty()) << "the caption is drawn";
    EXPECT_NEAR (text.getCentreX(), 47, 2) << "and centred";
}

TEST (Buttons, ArrowButtonDrawsItsTriangleAndOpenSide)
{
    KivArrowButton left, right;
    ClickLog log;
    left.setup (true);
    right.setup (false);
    place (left, log, 20, 22);
    place (right, log, 20, 22);

    // For a 20 by 22 button the left arrow spans 5,5 to 15,17. The point 6,11 is near its tip at
    // mid-height, while 6,6 lies outside its slanted edges.
    const auto arrow = KivArrowButton::arrowFor (true, 20.0f, 22.0f);
    EXPECT_EQ (arrow.getBounds(), juce::Rectangle<float> (5.0f, 5.0f, 10.0f, 12.0f));
    EXPECT_TRUE (arrow.contains (6.0f, 11.0f));
    EXPECT_FALSE (arrow.contains (6.0f, 6.0f));
    // The right arrow is the mirror image, so it contains 14,11 near its tip.
    EXPECT_TRUE (KivArrowButton::arrowFor (false, 20.0f, 22.0f).contains (14.0f, 11.0f));

    const ComponentImage leftImage (left), rightImage (right);
    leftImage.saveForReview ("arrow-left");
    const juce::Colour grey (0xff969696);
    EXPECT_TRUE (isNear (leftImage.at (13, 11), grey, 3)) << "inside the left triangle";
    EXPECT_TRUE (isNear (rightImage.at (6, 11), grey, 3)) << "inside the right triangle";
    // The outline shows on the outer side only.
    EXPECT_GT (leftImage.at (0, 11).getAlpha(), 100);
    EXPECT_EQ (leftImage.at (19, 11).getAlpha(), 0);
    EXPECT_GT (rightImage.at (19, 11).getAlpha(), 100);
    EXPECT_EQ (rightImage.at (0, 11).getAlpha(), 0);

    // While on after a click, outline and arrow dim.
    left.setToggleState (true, juce::dontSendNotification);
    // The on image is drawn fresh and compared at the same pixel inside the triangle.
    EXPECT_LT (ComponentImage (left).at (13, 11).getBrightness(), leftImage.at (13, 11).getBrightness());
}
