#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A component painted into an image with the software renderer, and what
// tests read from it.
class ComponentImage
{
public:
    explicit ComponentImage (juce::Component& component, float scale = 1.0f);
    explicit ComponentImage (juce::Image image);

    juce::Colour at (int x, int y) const { return image.getPixelAt (x, y); }

    // Whether any pixel of the area differs from the colour.
    bool differsFrom (juce::Colour colour, juce::Rectangle<int> area) const;

    // The columns and rows of the area that hold a pixel unlike the colour;
    // empty when there is none.
    juce::Rectangle<int> extentUnlike (juce::Colour colour, juce::Rectangle<int> area) const;

    // Written when KIV_SCREENSHOT_DIR names a folder, for a person to look at.
    void saveForReview (const juce::String& name) const;

    juce::Image image;
};

// Channels within a tolerance, for colours that pass through anti-aliasing or
// gradients.
bool isNear (juce::Colour actual, juce::Colour expected, int tolerance = 2);
