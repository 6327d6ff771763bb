// The look-and-feel: popup menus at the editor's scale, flat drawing of the
// stock components it serves, and the document window's title bar.
#include "ComponentImage.h"
#include "KivComboBox.h"
#include "KivLookAndFeel.h"
#include "OnScreen.h"
#include "OpenEditor.h"

#include <gtest/gtest.h>

namespace
{
// Asks for the ideal size of one fixed label and keeps only the height, so the label's length
// plays no part here; the 0 is the standard item height passed to the look-and-feel.
int itemHeight (KivLookAndFeel& lookAndFeel, bool separator)
{
    int width = 0, height = 0;
    lookAndFeel.getIdealPopupMenuItemSize ("Restore original plug-in size", separator, 0, width, height);
    return height;
}

// A software renderer that notes every glyph it draws and the font it draws it in.
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    // Notes the glyph and the font in use at that moment, then still paints it, so the two lists
    // stay aligned with one entry per drawn glyph.
    void drawGlyph (int glyph, const juce::AffineTransform& transform) override
    {
        glyphs.add (glyph);
        fonts.push_back (getFont());
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, transform);
    }

    juce::Array<int> glyphs;
    std::vector<juce::Font> fonts;
};

// Whether a menu item paints every letter of its text at the font's own
// width: not cut short with an ellipsis, not squeezed.
::testing::AssertionResult showsItsWholeText (juce::Component& item)
{
    // The accessibility title serves as the item's full text, against which the drawn glyphs are
    // compared.
    const auto text = item.getAccessibilityHandler()->getTitle();
    const juce::Image image (juce::Image::ARGB, item.getWidth(), item.getHeight(), true);
    GlyphRecorder recorder (image);
    {
        // The Graphics lives in its own block so it is gone before the recorder's lists are read.
        juce::Graphics g (recorder);
        item.paintEntireComponent (g, false);
    }
    if (recorder.fonts.empty())
        return ::testing::AssertionFailure() << "\"" << text << "\" draws no glyph";

    // Only the first recorded font is checked, so the whole label is taken to be drawn in one
    // font.
    const auto& font = recorder.fonts.front();
    juce::Array<int> expected;
    juce::Array<float> offsets;
    // Spaces are stripped from the expected text, so no recorded glyph is expected for a space; an
    // ellipsis or a dropped letter makes the two sequences differ.
    font.getGlyphPositions (text.removeCharacters (" "), expected, offsets);
    if (recorder.glyphs != expected)
        return ::testing::AssertionFailure()
               << "\"" << text << "\" is cut short in an item " << item.getWidth() << " wide";
    // All glyphs may be present yet squeezed: a horizontal scale other than 1 fails as well.
    if (font.getHorizontalScale() != 1.0f)
        return ::testing::AssertionFailure() << "\"" << text << "\" is squeezed to " << font.getHorizontalScale();
    return ::testing::AssertionSuccess();
}
} // namespace

TEST (LookAndFeel, PopupMenusFollowTheScale)
{
    KivLookAndFeel lookAndFeel;
    // A new look-and-feel starts at scale 1 before any case changes it.
    EXPECT_EQ (lookAndFeel.scale, 1.0f);

    struct Case
    {
        float scale;
        int itemHeight;
        float fontHeight;
    };
    // Each case scales an item height of 16 and a font height of 13: at 0.6, 16 × 0.6 = 9.6 gives
    // 9 and 13 × 0.6 = 7.8; at 1.5, 24 and 19.5.
    const Case cases[] = { { 1.0f, 16, 13.0f }, { 0.6f, 9, 7.8f }, { 1.5f, 24, 19.5f }, { 2.0f, 32, 26.0f } };
    for (const auto& c : cases)
    {
        lookAndFeel.scale = c.scale;
        const auto font = lookAndFeel.getPopupMenuFont();
        EXPECT_FLOAT_EQ (font.getHeight(), c.fontHeight) << c.scale;
        EXPECT_TRUE (font.isBold());
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_EQ (itemHeight (lookAndFeel, false), c.itemHeight) << c.scale;
        // With the separator flag set the height must match an ordinary item.
        EXPECT_EQ (itemHeight (lookAndFeel, true), c.itemHeight) << "a separator is as tall as an item";
    }

    // The width is measured in the scaled font.
    int narrow = 0, wide = 0, height = 0;
    lookAndFeel.scale = 1.0f;
    lookAndFeel.getIdealPopupMenuItemSize ("Load Preset...", false, 0, narrow, height);
    lookAndFeel.scale = 2.0f;
    lookAndFeel.getIdealPopupMenuItemSize ("Load Preset...", false, 0, wide, height);
    // The bound is more than one and a half times the narrow width, not exactly twice, so rounding
    // and any part of the width that does not scale still pass.
    EXPECT_GT (wide, narrow * 3 / 2);
}

TEST (LookAndFeel, ListsShowEveryItemWholeAtEveryScale)
{
    // These five parameters are each shown by a KivComboBox whose popup is checked.
    const int lists[] = { lfowaveform, maxpoly, keytranspose, arpsyncmode, arpspecialmode };
    for (const float scale : { 0.5f, 1.0f, 1.5f, 2.0f })
    {
        // The scale goes into the settings store before the editor is built, so the editor opens
        // at that scale.
        OpenEditor open ([scale] (KivCore& core) { core.getSettingsStore().setEditorScale (scale); });
        auto& editor = open.editor();
        // The editor is put on the desktop and shown so the popup opens from a showing component.
        editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor.setVisible (true);
        // The smallest scale is the one the editor's least size allows.
        const int height = (int) (16.0f * editor.getKivLookAndFeel().scale);

        for (const int parameter : lists)
        {
            SCOPED_TRACE (juce::String ("scale ") + juce::String (scale) + ", list " + juce::String (parameter));
            auto& box = open.control<KivComboBox> (parameter);
            // The popup appears through the message loop, so the test waits for its window rather
            // than looking at once.
            box.showPopup();
            juce::Component* menu = nullptr;
            // The condition stores the window it finds in menu, which is what the checks below
            // use.
            ASSERT_TRUE (OnScreen::runUntil ([&] { return (menu = OnScreen::findMenuWindow()) != nullptr; }));

            int items = 0;
            // Only visible children with a nonzero height count as items; their number must equal
            // the box's item count.
            for (auto* item : menu->getChildren())
                if (item->isVisible() && item->getHeight() > 0)
                {
                    EXPECT_EQ (item->getHeight(), height);
                    EXPECT_TRUE (showsItsWholeText (*item));
                    ++items;
                }
            EXPECT_EQ (items, box.getNumItems());
            // One list per scale is saved as an image for a person to look at.
            if (parameter == arpspecialmode)
                ComponentImage (*menu).saveForReview ("list-menu-at-scale-" + juce::String (scale));

            // The menu is dismissed and its window awaited until gone, so the next list's lookup
            // cannot find this one.
            juce::PopupMenu::dismissAllActiveMenus();
            ASSERT_TRUE (OnScreen::runUntil ([] { return OnScreen::findMenuWindow() == nullptr; }));
        }
    }
}

TEST (LookAndFeel, MenuOfAScaledPanelIsScaledOnce)
{
    KivLookAndFeel lookAndFeel;
    // The look-and-feel scales by 2 and the panel is also transformed by 2; items must be 32 high,
    // 16 × 2, not 64 from both scales applied.
    lookAndFeel.scale = 2.0f;

    // A panel drawn at twice its size, as the editor scales it, on the desktop.
    juce::Component window, panel, target;
    window.setLookAndFeel (&lookAndFeel);
    window.setBounds (20, 20, 400, 300);
    panel.setBounds (0, 0, 200, 150);
    // The transform draws the panel and its target at twice their size, as the editor draws its
    // panel.
    panel.setTransform (juce::AffineTransform::scale (2.0f));
    target.setBounds (10, 10, 40, 18);
    window.addAndMakeVisible (panel);
    panel.addAndMakeVisible (target);
    // The window goes on the desktop so the target is showing and the menu can open from it.
    window.addToDesktop (0);
    window.setVisible (true);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addItem (1, "One");
    menu.addSeparator();
    menu.addItem (2, "Two");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target));

    juce::Component* menuWindow = nullptr;
    ASSERT_TRUE (OnScreen::runUntil ([&] { return (menuWindow = OnScreen::findMenuWindow()) != nullptr; }));
    // A desktop scale of 1 on the menu window shows the target's transform was not applied to the
    // menu a second time.
    EXPECT_FLOAT_EQ (menuWindow->getDesktopScaleFactor(), 1.0f) << "the framework adds no scale of its own";
    int items = 0;
    for (auto* item : menuWindow->getChildren())
        if (item->isVisible() && item->getHeight() > 0)
        {
            EXPECT_EQ (item->getHeight(), 32) << "16 at scale 2";
            ++items;
        }
    // Two items and one separator make 3, the separator counting because it is as tall as an item.
    EXPECT_EQ (items, 3);

    // The menu is closed and awaited before the window leaves the desktop.
    juce::PopupMenu::dismissAllActiveMenus();
    OnScreen::runUntil ([] { return OnScreen::findMenuWindow() == nullptr; });
    window.removeFromDesktop();
    window.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, FlatStockComponents)
{
    KivLookAndFeel lookAndFeel;
    // A distinct grey lets a flat fill be checked pixel by pixel over the whole image.
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff989898));

    juce::Image image (juce::Image::ARGB, 40, 30, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuBackground (g, 40, 30);
    }
    // No pixel differing from the grey means no border, shading or gradient was drawn.
    EXPECT_FALSE (ComponentImage (image).differsFrom (juce::Colour (0xff989898), image.getBounds()))
        << "a flat menu background, without border or gradient";

    juce::MenuBarComponent bar;
    {
        juce::Graphics g (image);
        // The same image is painted over; the bar must cover all of it in the look-and-feel's own
        // dark colour, which this test never sets.
        lookAndFeel.drawMenuBarBackground (g, 40, 30, false, bar);
    }
    EXPECT_FALSE (ComponentImage (image).differsFrom (juce::Colour (0xff0c0c0c), image.getBounds()));

    // A plain text button shows only its text.
    juce::TextButton button ("x");
    button.setLookAndFeel (&lookAndFeel);
    button.setBounds (0, 0, 60, 20);
    const ComponentImage drawn (button);
    // Transparent corners show the button draws no fill or outline, while the middle band must
    // hold some pixels of the text.
    EXPECT_EQ (drawn.at (1, 1).getAlpha(), 0);
    EXPECT_EQ (drawn.at (58, 18).getAlpha(), 0);
    EXPECT_TRUE (drawn.differsFrom (juce::Colours::transparentBlack, { 20, 2, 20, 16 }));
    button.setLookAndFeel (nullptr);

    // A null close button means the look-and-feel supplies none.
    EXPECT_EQ (lookAndFeel.createDocumentWindowButton (juce::DocumentWindow::closeButton), nullptr)
        << "the plug-in's own windows get no title bar buttons";
}

TEST (LookAndFeel, ComboBoxDrawsItsArrowsOnlyWhenEnabled)
{
    KivLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    // Three distinct colours let each sampled pixel be told apart as outline, background or arrow.
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff101010));
    box.setColour (juce::ComboBox::buttonColourId, juce::Colour (0xffe0e0e0));
    box.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff808080));
    box.setBounds (0, 0, 100, 20);

    // The button area is the box's right end, 16 wide at this height.
    const int buttonX = 84;
    // The arrows are sampled at x = 84 + 8 = 92, the middle of the button area; y 6 and 14 lie
    // above and below the box's centre line at 10, where the background must show.
    const juce::Point<int> upperArrow (buttonX + 8, 6), lowerArrow (buttonX + 8, 14), between (buttonX + 8, 10);

    const ComponentImage enabled (box);
    enabled.saveForReview ("plain-combo-box");
    // The pixel on the left edge at mid-height is the outline.
    EXPECT_EQ (enabled.at (0, 10), juce::Colour (0xff808080)) << "outline";
    EXPECT_EQ (enabled.at (40, 10), juce::Colour (0xff101010)) << "background";
    EXPECT_EQ (enabled.at (upperArrow.x, upperArrow.y), juce::Colour (0xffe0e0e0));
    EXPECT_EQ (enabled.at (lowerArrow.x, lowerArrow.y), juce::Colour (0xffe0e0e0));
    EXPECT_EQ (enabled.at (between.x, between.y), juce::Colour (0xff101010));

    box.setEnabled (false);
    const ComponentImage disabled (box);
    EXPECT_EQ (disabled.at (0, 10), juce::Colour (0xff808080));
    // Disabled, the arrow points show the background while the outline stays.
    EXPECT_EQ (disabled.at (upperArrow.x, upperArrow.y), juce::Colour (0xff101010)) << "no arrows";
    EXPECT_EQ (disabled.at (lowerArrow.x, lowerArrow.y), juce::Colour (0xff101010));
    box.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, TitleBarPlacesTheWindowName)
{
    KivLookAndFeel lookAndFeel;
    // The name is the title drawn in the bar; 0 asks for no title-bar buttons and false keeps the
    // window off the desktop.
    juce::DocumentWindow window ("KIV Sorvik-V2 Plugin", juce::Colour (0xff202020), 0, false);

    enum Placement
    {
        centredInBar,
        atTitleSpaceStart,
        endingAtTitleSpaceEnd
    };
    struct Case
    {
        int titleSpaceX, titleSpaceW;
        bool onLeft;
        Placement placement;
    };
    // In a bar 600 wide a centred title begins at 300 less half its width; when that lies left of
    // a title space starting at 280, the text starts at 280 instead.
    const Case cases[] = {
        { 40, 520, false, centredInBar },
        { 280, 300, false, atTitleSpaceStart },   // centring would start it left of the title space
        { 40, 60, false, endingAtTitleSpaceEnd }, // wider than the title space
        { 100, 450, true, atTitleSpaceStart },
    };
    constexpr int width = 600, height = 24;
    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics g (image);
            lookAndFeel.drawDocumentWindowTitleBar (window, g, width, height, c.titleSpaceX, c.titleSpaceW, nullptr,
                                                    c.onLeft);
        }
        const ComponentImage bar (image);
        // The top-right pixel, far from any text, gives the bar's fill.
        EXPECT_EQ (bar.at (width - 1, 0), juce::Colour (0x4b000000)) << "a translucent dark bar";
        // Everything unlike the bar's fill is taken as the text, and its bounds are compared with
        // the title space.
        const auto text = bar.extentUnlike (juce::Colour (0x4b000000), image.getBounds());
        ASSERT_FALSE (text.isEmpty()) << c.titleSpaceX;
        switch (c.placement)
        {
            // Each placement is checked within 2 pixels.
            case centredInBar: EXPECT_NEAR (text.getCentreX(), width / 2, 2); break;
            case atTitleSpaceStart: EXPECT_NEAR (text.getX(), c.titleSpaceX, 2); break;
            case endingAtTitleSpaceEnd: // shortened with an ellipsis to the title space's width
                EXPECT_NEAR (text.getX(), c.titleSpaceX, 2);
                EXPECT_LE (text.getRight(), c.titleSpaceX + c.titleSpaceW);
                // The text must also end within 10 pixels of the space's end, so it is shortened
                // to the space and not much further.
                EXPECT_GT (text.getRight(), c.titleSpaceX + c.titleSpaceW - 10);
                break;
        }
    }
}
