/*
 * Captures a component as an image and answers pixel questions about it. extentUnlike clips the
 * area to the image and scans it for pixels that are not exactly the given colour, then returns
 * their bounding box. differsFrom is true when that box is not empty. isNear compares two colours
 * channel by channel within a tolerance. saveForReview writes the image as a PNG only when the
 * screenshot folder variable is set and not empty.
 */
#include "ComponentImage.h"

#include <cstdlib>

// Snapshots the component's own bounds with its children at the given scale, so a scale of 2 gives
// an image twice the component's size in each direction.
ComponentImage::ComponentImage (juce::Component& component, float scale)
    : image (component.createComponentSnapshot (component.getLocalBounds(), true, scale))
{
}

ComponentImage::ComponentImage (juce::Image i) : image (std::move (i)) {}

bool ComponentImage::differsFrom (juce::Colour colour, juce::Rectangle<int> area) const
{
    return ! extentUnlike (colour, area).isEmpty();
}

juce::Rectangle<int> ComponentImage::extentUnlike (juce::Colour colour, juce::Rectangle<int> area) const
{
    area = area.getIntersection (image.getBounds());
    // Starts from an inverted box, with left past the right edge and right before the left edge,
    // so the first hit sets all four bounds. If nothing differs, right stays below left; for the
    // area 3, 3, 32, 12 that is left 35 and right 2.
    int left = area.getRight(), right = area.getX() - 1, top = area.getBottom(), bottom = area.getY() - 1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != colour)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    if (right < left)
        return {};
    // The bounds are inclusive pixel indices, so one is added to right and bottom: a single
    // differing pixel at (5, 7) gives a 1 by 1 rectangle at (5, 7).
    return juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

void ComponentImage::saveForReview (const juce::String& name) const
{
    const auto* folder = std::getenv ("KIV_SCREENSHOT_DIR");
    if (folder == nullptr || *folder == 0)
        return;
    const auto file = juce::File (folder).getChildFile (name + ".png");
    // Deletes any earlier file first, because a juce FileOutputStream opened on an existing file
    // writes after its old content.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);
}

bool isNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    return near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed()) &&
           near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue());
}
