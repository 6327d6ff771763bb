/*
 * Paints a latching switch as a red LED above a square cap and ties its toggle state to a
 * parameter through ParameterBinding. setup turns momentary behaviour off, lets clicks toggle and
 * records the cap kind. paintButton ignores hover and press: it draws the LED from the toggle
 * state, then the cap from capKind.
 */
#include "ImageToggleButton.h"

#include "ParameterBinding.h"

namespace
{
// Always radial: (x1, y1) is the centre and the distance to (x2, y2) is the radius.
juce::ColourGradient radial (juce::Colour from, float x1, float y1, juce::Colour to, float x2, float y2)
{
    return juce::ColourGradient (from, x1, y1, to, x2, y2, true);
}
} // namespace

ImageToggleButton::ImageToggleButton() : MomentaryButton ("no name") {}

ImageToggleButton::~ImageToggleButton() = default;

void ImageToggleButton::setup (int kind, int parameterIndex)
{
    momentary = false;
    capKind = kind;
    setClickingTogglesState (true);
    ParameterBinding::bind (*this, parameterIndex);
    setWantsKeyboardFocus (false);
}

juce::Colour ImageToggleButton::capColourFor (int kind)
{
    switch (kind)
    {
        case yellowCap: return juce::Colour (0xffab8b09);
        case orangeCap: return juce::Colour (0xffa96c1c);
        default: return juce::Colour (0xffb8b9bb);
    }
}

void ImageToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    paintLed (g, (float) getWidth() * 0.5f);
    paintCap (g);
}

void ImageToggleButton::paintLed (juce::Graphics& g, float cx) const
{
    const bool on = getToggleState();
    if (on)
    {
        // The gradient radius is the distance to (cx + 20, 40), about 28 pixels, so the
        // 20-pixel-radius disc it fills ends before the gradient reaches its transparent end.
        auto glow = radial (juce::Colour (0x44ff0000), cx, 20.0f, juce::Colour (0x00330000), cx + 20.0f, 40.0f);
        glow.addColour (0.5, juce::Colour (0x22550000));
        g.setGradientFill (glow);
        g.fillEllipse (cx - 20.0f, 0.0f, 40.0f, 40.0f);
    }

    // A black 10-pixel disc behind the 8-pixel LED leaves a 1-pixel rim around it.
    g.setColour (juce::Colour (0xff020202));
    g.fillEllipse (cx - 5.0f, 15.0f, 10.0f, 10.0f);

    auto led = on ? radial (juce::Colour (0xffaa0202), cx, 20.0f, juce::Colour (0xff880202), cx + 5.0f, 25.0f)
                  : radial (juce::Colour (0xff440000), cx, 20.0f, juce::Colour (0xff660000), cx + 5.0f, 25.0f);
    led.addColour (0.5, juce::Colour (on ? 0xff880100 : 0xff330000));
    g.setGradientFill (led);
    g.fillEllipse (cx - 4.0f, 16.0f, 8.0f, 8.0f);
}

void ImageToggleButton::paintCap (juce::Graphics& g) const
{
    // The cap is a centred square 8 pixels narrower than the button: a 40-pixel button gives s =
    // 32 and x0 = 4.
    const float s = (float) (getWidth() - 8);
    const float x0 = ((float) getWidth() - s) / 2.0f;
    const auto c = capColourFor (capKind);

    g.setColour (juce::Colour (0xff020202));
    g.fillRoundedRectangle (x0, 28.0f, s, s, 4.0f);

    auto body = radial (c.brighter (0.8f), x0 + s / 4.0f, 28.0f, c.brighter (0.5f), x0 + 3.0f * s / 4.0f, 28.0f + s);
    const auto shaded = c.interpolatedWith (juce::Colours::black, 0.2f);
    body.addColour (0.3, shaded);
    body.addColour (0.7, shaded);
    g.setGradientFill (body);
    g.fillRoundedRectangle (x0 + 1.0f, 29.0f, s - 2.0f, s - 2.0f, 3.0f);

    juce::ColourGradient face (c, x0, 28.0f, c, x0 + s, 28.0f + s, false);
    const auto darker = c.interpolatedWith (juce::Colours::black, 0.25f);
    face.addColour (0.4, darker);
    face.addColour (0.6, darker);
    g.setGradientFill (face);
    g.fillRoundedRectangle (x0 + 3.0f, 31.0f, s - 6.0f, s - 6.0f, 2.0f);
}
