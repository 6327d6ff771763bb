#include "KivLookAndFeel.h"

namespace
{
// Every look-and-feel alive, oldest first; message thread only.
juce::Array<KivLookAndFeel*>& liveLookAndFeels()
{
    static juce::Array<KivLookAndFeel*> instances;
    return instances;
}
} // namespace

KivLookAndFeel::KivLookAndFeel()
{
    liveLookAndFeels().add (this);
}

KivLookAndFeel::~KivLookAndFeel()
{
    auto& instances = liveLookAndFeels();
    instances.removeFirstMatchingValue (this);

    // With two editors open, closing the newer one hands the default to the
    // other instead of the framework's own, whose fonts a machine may lack.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::LookAndFeel::setDefaultLookAndFeel (instances.getLast());
}

juce::Typeface::Ptr KivLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return typefaces.forFont (font);
}

void KivLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

juce::Font KivLookAndFeel::getPopupMenuFont()
{
    return juce::Font (13.0f * scale, juce::Font::bold);
}

void KivLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& idealWidth,
                                                int& idealHeight)
{
    // A list's menu is given its box's height as the standard item height, and
    // the base would measure the text in a font no taller than that box allows:
    // at a large scale the items would be too narrow for their text. The
    // height is this look-and-feel's own, so every menu measures as the
    // preset menu does, in the scaled font.
    juce::LookAndFeel_V3::getIdealPopupMenuItemSize (text, isSeparator, 0, idealWidth, idealHeight);
    // Separators included: a separator is as tall as an item.
    idealHeight = (int) (16.0f * scale);
}

void KivLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll (juce::Colour (0xff0c0c0c));
}

void KivLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                   int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    const auto background = box.findColour (juce::ComboBox::backgroundColourId);
    const auto button = box.findColour (juce::ComboBox::buttonColourId);

    g.fillAll (background);
    g.setColour (isButtonDown ? button : background);
    g.fillRect (buttonX, buttonY, buttonW, buttonH);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (0, 0, width, height);

    if (! box.isEnabled())
        return;

    const float bx = (float) buttonX, by = (float) buttonY, bw = (float) buttonW, bh = (float) buttonH;
    juce::Path arrows;
    arrows.addTriangle (bx + bw * 0.5f, by + bh * 0.15f, bx + bw * 0.8f, by + bh * 0.45f, bx + bw * 0.2f,
                        by + bh * 0.45f);
    arrows.addTriangle (bx + bw * 0.5f, by + bh * 0.85f, bx + bw * 0.8f, by + bh * 0.55f, bx + bw * 0.2f,
                        by + bh * 0.55f);
    // The reverse of the button's fill, so the arrows stay visible on it.
    g.setColour (isButtonDown ? background : button);
    g.fillPath (arrows);
}

void KivLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                 int titleSpaceX, int titleSpaceW, const juce::Image*,
                                                 bool drawTitleTextOnLeft)
{
    g.fillAll (juce::Colour (0x4b000000));

    const juce::Font font ((float) h * 0.5f);
    g.setFont (font);

    const auto& title = window.getName();
    const int textW = juce::jmin (titleSpaceW, font.getStringWidth (title));
    int textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - textW) / 2);
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    if (window.isColourSpecified (juce::DocumentWindow::textColourId) ||
        isColourSpecified (juce::DocumentWindow::textColourId))
        g.setColour (findColour (juce::DocumentWindow::textColourId));
    else
        g.setColour (window.getBackgroundColour().contrasting (window.isActiveWindow() ? 0.9f : 0.6f));

    g.drawText (title, textX, 0, textW, h, juce::Justification::centredLeft, true);
}

juce::Button* KivLookAndFeel::createDocumentWindowButton (int buttonType)
{
    // The plug-in's own windows have no buttons. The standalone application's
    // main window is a document window too and keeps its close and minimise
    // buttons, or it could not be closed.
    if (juce::JUCEApplicationBase::isStandaloneApp())
        return juce::LookAndFeel_V3::createDocumentWindowButton (buttonType);
    return nullptr;
}
