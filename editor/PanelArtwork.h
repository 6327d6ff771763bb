#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Everything on the front panel that is not a control: background, logo and
// header stripes, section frames, fader scales, captions, lever legends and
// engraved symbols. Captions follow the faders they name in the panel layout.
struct PanelArtwork
{
    static constexpr juce::uint32 backgroundColour = 0xff1c1c1e;
    static constexpr juce::uint32 engravingColour = 0xff888888;

    // The whole picture, in the panel's logical pixels.
    static void paint (juce::Graphics& g, int panelWidth);

    // Eleven ticks over the height, numbered at the top, middle and bottom on
    // both ends.
    static void drawFaderScale (juce::Graphics& g, float x, float y, float width, float height,
                                const juce::String& topText, const juce::String& middleText,
                                const juce::String& bottomText);

    // A title bar, a foot bar and two side lines.
    static void drawSectionFrame (juce::Graphics& g, juce::Colour barColour, juce::Colour titleColour,
                                  const juce::String& title, float x, float y, float width, float height);

    // A caption's rectangle: from a fader's top left corner, or at a fixed
    // left edge when one is given.
    struct Caption
    {
        const char* text;
        int fader;
        int dx, dy, width;
        int fixedLeft = -1;

        juce::Rectangle<int> area() const;
    };

    struct Legend
    {
        const char* text;
        juce::Rectangle<int> area;
        juce::Justification justification;
    };

    struct Frame
    {
        const char* title;
        juce::Rectangle<float> area;
        juce::uint32 barColour, titleColour;
    };

    struct Scale
    {
        juce::Rectangle<float> area;
        const char* top = "10";
        const char* middle = "5";
        const char* bottom = "0";
    };

    struct Row
    {
        std::vector<Scale> scales;
        std::vector<Caption> captions;
        std::vector<Frame> frames;
    };

    // Top, middle and bottom, as they are drawn.
    static const std::vector<Row>& rows();
    static const std::vector<Legend>& legends();

    static juce::Font logoFont();
    static juce::Font titleFont();
    static juce::Font captionFont();
    static juce::Font legendFont();
    static juce::Font scaleFont();
};
