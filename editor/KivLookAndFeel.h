#pragma once

#include "EmbeddedTypefaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The plug-in's look-and-feel, the default of every component of the plug-in
// while an editor is open: the embedded typefaces by name, popup menus at the
// editor's scale on a flat background, and plain stock components.
class KivLookAndFeel : public juce::LookAndFeel_V3
{
public:
    KivLookAndFeel();
    ~KivLookAndFeel() override;

    // The editor's scale; popup menus are windows of their own, outside the
    // panel's transform, so their font and item height follow it here.
    float scale = 1.0f;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    // The scale above already sizes menus; the framework's own scaling by the
    // opening component's transform would apply it a second time.
    bool shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options&) override { return false; }

    void drawMenuBarBackground (juce::Graphics& g, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;

private:
    EmbeddedTypefaces typefaces;

    JUCE_DECLARE_NON_COPYABLE (KivLookAndFeel)
};
