#pragma once

#include "EditorCheckSettings.h"
#include "X11Display.h"

#include <optional>

// Checks of what an editor window shows on the screen, common to a plug-in
// hosted here and a standalone application.
class WindowChecks
{
public:
    explicit WindowChecks (X11Display& display);

    // Waits until the window shows a settled picture with something in it
    // (captures alike, not one colour all over) and, when a colour is given,
    // none of that colour left. Empty when it never does.
    juce::Image waitForPicture (X11Display::WindowId window, double timeoutSeconds,
                                std::optional<juce::Colour> uncovered = {});

    // Waits until the window's size has stayed the same for a moment and, when
    // given, differs from the size it had; empty when the time runs out.
    juce::Rectangle<int> waitForSteadySize (X11Display::WindowId window, juce::Rectangle<int> unlike,
                                            double timeoutSeconds);

    // Waits until the window is on the screen with a size; empty when the
    // time runs out.
    juce::Rectangle<int> waitForSize (X11Display::WindowId window, double timeoutSeconds);

    // Waits until the window shows a settled picture unlike the one given;
    // empty when it never does.
    juce::Image waitForChange (X11Display::WindowId window, const juce::Image& before, double timeoutSeconds,
                               std::optional<juce::Colour> uncovered = {});

    // Drags the window's bottom-right corner the given distance to the right
    // with the real pointer. An editor that keeps its proportions takes
    // exactly that much more width.
    void dragCorner (X11Display::WindowId window, int distance);

    // The window's first picture, written and reported, then, when asked, a
    // click and the picture it leads to, and a drag of its corner, reported
    // and pictured too. The size the window ends
    // with; empty, with a message, when a step fails.
    juce::Rectangle<int> pictureAndResize (X11Display::WindowId window, const EditorCheckSettings& settings,
                                           std::optional<juce::Colour> uncovered, juce::String& error);

    // A size as the report gives it: width and height, tab-separated.
    static juce::String describe (juce::Rectangle<int> size);

    static bool writePng (const juce::Image& image, const juce::File& file, juce::String& error);

private:
    X11Display& display;
};
