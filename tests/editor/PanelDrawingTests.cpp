// The panel's own picture: background, logo and stripes, section frames,
// scales, captions, legends and engravings, and every text whole in its box.
#include "ComponentImage.h"
#include "KivComboBox.h"
#include "OpenEditor.h"
#include "PanelArtwork.h"
#include "PanelLayout.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour background (PanelArtwork::backgroundColour);
const juce::Colour engraving (PanelArtwork::engravingColour);

// The artwork alone, without the controls over it.
ComponentImage artwork()
{
    juce::Image image (juce::Image::ARGB, 796, 553, true);
    juce::Graphics g (image);
    PanelArtwork::paint (g, 796);
    return ComponentImage (image);
}

// Whether the framework draws the text whole in a box of that width: neither
// shortened with an ellipsis nor cut after its last whole glyph.
bool fitsWhole (const juce::Font& font, const juce::String& text, float width)
{
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, width, true);
    return glyphs.getNumGlyphs() == text.length() && ! glyphs.getBoundingBox (0, -1, true).isEmpty();
}
} // namespace

TEST (PanelDrawing, BackgroundLogoAndStripes)
{
    const auto image = artwork();
    EXPECT_EQ (image.image.getBounds(), juce::Rectangle<int> (0, 0, 796, 553));
    EXPECT_EQ (image.at (5, 300), background);
    EXPECT_EQ (image.at (790, 545), background);

    // The logo words stand in their boxes' corners, whole below the panel's
    // top edge, and hang below their boxes down into the last stripe.
    const auto extentOfLogo = [&image] (juce::Rectangle<int> area)
    {
        juce::RectangleList<int> pixels;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.at (x, y).getBrightness() > 0.3f)
                    pixels.addWithoutMerging ({ x, y, 1, 1 });
        return pixels.getBounds();
    };
    const auto left = extentOfLogo ({ 0, 0, 398, 40 });
    const auto right = extentOfLogo ({ 398, 0, 398, 40 });
    EXPECT_NEAR (left.getX(), 18, 4);
    EXPECT_NEAR (right.getRight(), 780, 4);
    EXPECT_LT (left.getRight(), 205) << "clear of the voice-tuning button";
    for (const auto& word : { left, right })
    {
        EXPECT_GT (word.getY(), 5) << "whole capitals, nothing cut at the top";
        EXPECT_GT (word.getBottom(), 30);
        EXPECT_LE (word.getBottom(), 38) << "nothing of the words below the last stripe";
        EXPECT_GT (word.getWidth(), 130);
    }

    // Whole rows of the stripes are background across the words; a row
    // between two stripes is not.
    for (int y : { 18, 22, 27, 28, 34, 35, 36 })
        EXPECT_FALSE (image.differsFrom (background, { 0, y, 796, 1 })) << "row " << y;
    EXPECT_TRUE (image.differsFrom (background, { 0, 31, 796, 1 }));
    EXPECT_TRUE (image.differsFrom (background, { 0, 25, 796, 1 }));
}

TEST (PanelDrawing, SectionFramesWithTheirColours)
{
    const auto image = artwork();
    struct Probe
    {
        juce::Point<int> at;
        juce::uint32 colour;
    };
    const Probe probes[] = {
        { { 20, 45 }, 0xff631f1f },
        { { 20, 194 }, 0xff631f1f },
        { { 400, 45 }, 0xff631f1f },
        { { 470, 45 }, 0xff631f1f },
        { { 20, 213 }, 0xffafaf9b },
        { { 226, 213 }, 0xff631f1f },
        { { 697, 213 }, 0xff631f1f },
        { { 20, 379 }, 0xffafaf9b },
        { { 120, 379 }, 0xff92341b },
        { { 226, 379 }, 0xff0d417b },
        { { 440, 379 }, 0xff0d417b },
        { { 778, 528 }, 0xff0d417b },
        // Side lines, shared where frames meet, and the wider last frame's.
        { { 16, 120 }, 0xffaaaaaa },
        { { 394, 120 }, 0xffaaaaaa },
        { { 781, 120 }, 0xffaaaaaa },
        { { 222, 300 }, 0xffaaaaaa },
        { { 781, 300 }, 0xffaaaaaa },
        { { 782, 450 }, 0xffaaaaaa },
        { { 435, 450 }, 0xffaaaaaa },
        // The bars stop one pixel inside the frame's edges.
        { { 16, 45 }, PanelArtwork::backgroundColour },
        { { 781, 213 }, PanelArtwork::backgroundColour },
    };
    for (const auto& p : probes)
        EXPECT_EQ (image.at (p.at.x, p.at.y), juce::Colour (p.colour)) << p.at.toString();

    // Side lines run from 22 below the top to 7 above the bottom.
    EXPECT_EQ (image.at (16, 42 + 21), background);
    EXPECT_EQ (image.at (16, 42 + 22), juce::Colour (0xffaaaaaa));
    EXPECT_EQ (image.at (16, 42 + 155 - 8), juce::Colour (0xffaaaaaa));
    EXPECT_EQ (image.at (16, 42 + 155 - 7), background);

    // Titles are centred in their bars: dark on the sand bars, light on the others.
    const auto master = image.extentUnlike (juce::Colour (0xffafaf9b), { 17, 210, 204, 20 });
    EXPECT_NEAR (master.getCentreX(), 119, 2);
    EXPECT_LT (image.image.getPixelAt (master.getCentreX(), master.getCentreY()).getBrightness(), 0.5f);
}

TEST (PanelDrawing, ScalesTicksAndNumbers)
{
    const auto image = artwork();
    // The top row's first scale: x 28, y 100, 96 wide, 84 high.
    EXPECT_EQ (image.at (60, 100), juce::Colour (0xff999999)) << "top tick";
    EXPECT_EQ (image.at (60, 142), juce::Colour (0xff999999)) << "middle tick, half-way";
    EXPECT_EQ (image.at (60, 184), juce::Colour (0xff999999)) << "bottom tick";
    EXPECT_EQ (image.at (60, 108), juce::Colour (0xff444444)) << "minor tick at 8.4";
    EXPECT_EQ (image.at (60, 125), juce::Colour (0xff444444));
    EXPECT_EQ (image.at (60, 104), background);

    // Numbers stand in 10 by 10 boxes that end a pixel below their tick, on both ends.
    for (const auto& box : { juce::Rectangle<int> (28, 91, 10, 10), juce::Rectangle<int> (114, 91, 10, 10),
                             juce::Rectangle<int> (28, 133, 10, 10), juce::Rectangle<int> (99, 258, 10, 10),
                             juce::Rectangle<int> (139, 342, 10, 10) })
    {
        const auto digits = image.extentUnlike (background, box.withTrimmedBottom (2));
        EXPECT_FALSE (digits.isEmpty()) << box.toString();
    }
}

TEST (PanelDrawing, CaptionsFollowTheirFaders)
{
    // The rectangles of the layout.
    const std::pair<const char*, juce::Rectangle<int>> expected[] = {
        { "FREQ", { 476, 72, 48, 20 } },       { "PW", { 75, 72, 48, 20 } },   { "DELAY", { 546, 230, 48, 20 } },
        { "TRANSPOSE", { 155, 240, 58, 20 } }, { "II", { 730, 240, 48, 20 } }, { "VOLUME", { 372, 406, 48, 20 } },
        { "ENV", { 326, 406, 48, 20 } },       { "KEY", { 16, 396, 58, 20 } }, { "RANGE", { 662, 406, 58, 20 } },
    };
    for (const auto& [text, area] : expected)
    {
        bool found = false;
        for (const auto& row : PanelArtwork::rows())
            for (const auto& caption : row.captions)
                if (juce::String (caption.text) == text && caption.area() == area)
                    found = true;
        EXPECT_TRUE (found) << text << " at " << area.toString();
    }

    // Those with nothing else in their boxes: drawn at the bottom, centred.
    const auto image = artwork();
    int captions = 0;
    for (const auto& row : PanelArtwork::rows())
        for (const auto& caption : row.captions)
        {
            ++captions;
            if (! juce::StringArray { "FREQ", "RES", "LFO", "LEVEL", "A", "D", "S", "R", "RATE" }.contains (
                    caption.text))
                continue;
            const auto box = caption.area();
            const auto text = image.extentUnlike (background, box);
            EXPECT_NEAR (text.getCentreX(), box.getCentreX(), 1) << caption.text;
            EXPECT_NEAR (text.getBottom(), box.getBottom(), 4) << caption.text;
            EXPECT_GT (text.getY(), box.getY() + 5) << caption.text;
        }
    EXPECT_EQ (captions, 10 + 17 + 19);
}

TEST (PanelDrawing, LegendsAndEngravings)
{
    const auto image = artwork();
    EXPECT_EQ (PanelArtwork::legends().size(), 21);
    for (const auto& legend : PanelArtwork::legends())
    {
        const auto text = image.extentUnlike (background, legend.area.expanded (1, 0));
        EXPECT_FALSE (text.isEmpty()) << legend.text;
        const bool right = legend.justification == juce::Justification::topRight;
        EXPECT_NEAR (right ? text.getRight() : text.getX(), right ? legend.area.getRight() : legend.area.getX(), 1)
            << legend.text;
    }

    // Stems and brackets, two pixels wide.
    for (const auto& p : { juce::Point<int> (139, 95), juce::Point<int> (138, 95), juce::Point<int> (150, 71),
                           juce::Point<int> (290, 71), juce::Point<int> (585, 95), juce::Point<int> (620, 71) })
        EXPECT_TRUE (isNear (image.at (p.x, p.y), engraving, 20)) << p.toString();
    // The saw symbol's rising edge and the square's top.
    EXPECT_TRUE (image.differsFrom (background, { 226, 88, 6, 4 }));
    EXPECT_TRUE (isNear (image.at (259, 86), engraving, 40));
}

TEST (PanelDrawing, EveryTextStandsWholeInItsBox)
{
    for (const auto& row : PanelArtwork::rows())
    {
        for (const auto& caption : row.captions)
            EXPECT_TRUE (fitsWhole (PanelArtwork::captionFont(), caption.text, (float) caption.width)) << caption.text;
        for (const auto& frame : row.frames)
            EXPECT_TRUE (fitsWhole (PanelArtwork::titleFont(), frame.title, frame.area.getWidth() - 2.0f))
                << frame.title;
        for (const auto& scale : row.scales)
            for (const char* number : { scale.top, scale.middle, scale.bottom })
                EXPECT_TRUE (fitsWhole (PanelArtwork::scaleFont(), number, 10.0f)) << number;
    }
    for (const auto& legend : PanelArtwork::legends())
        EXPECT_TRUE (fitsWhole (PanelArtwork::legendFont(), legend.text, (float) legend.area.getWidth()))
            << legend.text;
    EXPECT_TRUE (fitsWhole (PanelArtwork::logoFont(), "KIV V2", 307.0f));
    EXPECT_TRUE (fitsWhole (PanelArtwork::logoFont(), "SORVIK", 376.0f));

    // Buttons and lists draw in the default font, without an ellipsis.
    const juce::Font buttonFont;
    for (const auto& placement : PanelLayout::placements())
    {
        const float width = (float) placement.bounds.getWidth();
        if (placement.caption != nullptr)
        {
            EXPECT_TRUE (fitsWhole (buttonFont, placement.caption, width)) << placement.caption;
        }
        const bool isList = placement.slot == PanelLayout::Slot::parameter &&
                            ParameterTable::get (placement.parameter).kind == ParameterKind::list;
        for (int id = 1; isList && id <= ParameterTable::get (placement.parameter).steps(); ++id)
        {
            const auto item = ParameterTable::itemText (placement.parameter, id);
            EXPECT_TRUE (fitsWhole (buttonFont, item, width)) << item;
        }
    }
}

TEST (PanelDrawing, TheOpenPanelForReview)
{
    OpenEditor open;
    const ComponentImage image (open.panel());
    image.saveForReview ("panel");
    EXPECT_EQ (image.image.getBounds(), juce::Rectangle<int> (0, 0, 796, 553));
    // The readouts show the processor's texts in their outlined boxes.
    EXPECT_TRUE (image.differsFrom (background, { 608, 337, 72, 12 }));
    EXPECT_TRUE (image.differsFrom (background, { 163, 337, 44, 12 }));
}
