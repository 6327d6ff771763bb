/*
 * Waits on a plug-in editor's X11 window and checks it as a user would see it. waitForPicture
 * polls captures until one has stayed the same for several in a row, and waitForChange repeats
 * that until the picture differs from a given one. The size waits poll the window's bounds.
 * pictureAndResize chains these steps: save the settled picture, optionally click and save the
 * changed picture, then optionally drag the corner and wait for a new steady size, reporting each
 * step. Every wait ends at its timeout with an empty image or rectangle, which pictureAndResize
 * turns into an error message.
 */
#include "WindowChecks.h"

#include "OutputFile.h"
#include "ScreenWait.h"

namespace
{
// Caps the wait for the corner to reach the release point, even when the general timeout is
// longer.
constexpr double cornerReachSeconds = 10.0;

bool isOneColour (const juce::Image& image)
{
    const auto first = image.getPixelAt (0, 0);
    // Samples every second pixel in each direction, a quarter of them; a window of one colour is
    // taken as not yet painted.
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            if (image.getPixelAt (x, y) != first)
                return false;
    return true;
}

bool contains (const juce::Image& image, juce::Colour colour)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == colour)
                return true;
    return false;
}

bool isSamePicture (const juce::Image& a, const juce::Image& b)
{
    // Pictures of different sizes never match, which also covers an invalid previous image.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

WindowChecks::WindowChecks (X11Display& d) : display (d) {}

juce::Image WindowChecks::waitForPicture (X11Display::WindowId window, double timeoutSeconds,
                                          std::optional<juce::Colour> uncovered)
{
    // A window a plug-in has just put up shows its bare background for a
    // moment before the first paint; only a picture that stays is taken.
    constexpr int capturesAlike = 6, msBetweenCaptures = 100;
    juce::Image previous, settled;
    // Counts consecutive usable captures equal to the one before; an unusable capture resets the
    // count.
    int alike = 0;
    ScreenWait::until (
        [&]
        {
            ScreenWait::pump (msBetweenCaptures);
            auto picture = display.capture (window);
            const bool usable = picture.isValid() && ! isOneColour (picture) &&
                                ! (uncovered.has_value() && contains (picture, *uncovered));
            alike = usable && isSamePicture (picture, previous) ? alike + 1 : 0;
            previous = picture;
            // With 6 alike captures needed, the check holds once alike reaches 5, that is after
            // six equal usable captures about 100 ms apart; settled then stays set.
            if (alike + 1 >= capturesAlike)
                settled = picture;
            return settled.isValid();
        },
        timeoutSeconds);
    return settled;
}

juce::Rectangle<int> WindowChecks::waitForSteadySize (X11Display::WindowId window, juce::Rectangle<int> unlike,
                                                      double timeoutSeconds)
{
    constexpr double steadyMs = 400.0;
    juce::Rectangle<int> last;
    double since = juce::Time::getMillisecondCounterHiRes();
    juce::Rectangle<int> steady;
    ScreenWait::until (
        [&]
        {
            // The size must stay unchanged for 400 ms, be non-empty and differ from unlike; any
            // change restarts the clock.
            const auto size = display.getScreenBounds (window).withZeroOrigin();
            const double now = juce::Time::getMillisecondCounterHiRes();
            if (size != last)
            {
                last = size;
                since = now;
            }
            else if (! size.isEmpty() && size != unlike && now - since >= steadyMs)
            {
                steady = size;
            }
            return ! steady.isEmpty();
        },
        timeoutSeconds);
    return steady;
}

juce::Rectangle<int> WindowChecks::waitForSize (X11Display::WindowId window, double timeoutSeconds)
{
    juce::Rectangle<int> size;
    // Any non-empty size ends the wait at once.
    ScreenWait::until ([&] { return ! (size = display.getScreenBounds (window).withZeroOrigin()).isEmpty(); },
                       timeoutSeconds);
    return size;
}

juce::Image WindowChecks::waitForChange (X11Display::WindowId window, const juce::Image& before, double timeoutSeconds,
                                         std::optional<juce::Colour> uncovered)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + timeoutSeconds * 1000.0;
    for (;;)
    {
        const double left = (end - juce::Time::getMillisecondCounterHiRes()) / 1000.0;
        if (left <= 0.0)
            return {};
        // Each try gets only the time still left, so the whole call keeps to one timeout; a
        // settled picture equal to before starts another wait.
        auto picture = waitForPicture (window, left, uncovered);
        if (picture.isValid() && ! isSamePicture (picture, before))
            return picture;
    }
}

void WindowChecks::dragCorner (X11Display::WindowId window, int distance)
{
    // Grabs the window 6 pixels inside its bottom-right corner and moves the pointer only
    // sideways, so only the width is asked to change.
    const auto from = display.getScreenBounds (window).getBottomRight() - juce::Point<int> (6, 6);
    display.dragPointer (from, from + juce::Point<int> (distance, 0), [] { ScreenWait::pump (30); });
}

juce::Rectangle<int> WindowChecks::pictureAndResize (X11Display::WindowId window, const EditorCheckSettings& settings,
                                                     std::optional<juce::Colour> uncovered, juce::String& error)
{
    const auto picture = waitForPicture (window, settings.timeoutSeconds, uncovered);
    if (! picture.isValid())
    {
        error = "the editor's window never showed a settled picture";
        return {};
    }
    if (! writePng (picture, settings.picture, error))
        return {};
    auto size = picture.getBounds();
    settings.report ("opened\t" + describe (size));

    if (settings.click.has_value())
    {
        const auto origin = display.getScreenBounds (window).getPosition();
        // settings.click is taken relative to the window's top-left corner on screen.
        display.click (origin + *settings.click, [] { ScreenWait::pump (30); });
        const auto clicked = waitForChange (window, picture, settings.timeoutSeconds, uncovered);
        if (! clicked.isValid())
        {
            error = "the editor's window showed nothing new after the click";
            return {};
        }
        if (! writePng (clicked, settings.clickedPicture, error))
            return {};
        settings.report ("clicked\t" + describe (clicked.getBounds()));
    }

    if (settings.cornerDrag == 0)
        return size;

    // A slow program (a sanitized build on a loaded machine) can pause
    // between the steps of the resize for longer than the size must hold
    // still: the corner is first given time to reach where the pointer let
    // go, unless the editor's size limits stop it short.
    const int releasedAt = display.getScreenBounds (window).getRight() + settings.cornerDrag;
    dragCorner (window, settings.cornerDrag);
    // The result of this wait is not checked: a corner held back by the size limits leaves the
    // decision to the steady-size wait.
    ScreenWait::until ([&] { return display.getScreenBounds (window).getRight() == releasedAt; },
                       juce::jmin (settings.timeoutSeconds, cornerReachSeconds));
    // The old size is passed as unlike, so a window that stays as it was never counts as resized.
    size = waitForSteadySize (window, size, settings.timeoutSeconds);
    if (size.isEmpty())
    {
        error = "dragging the editor's corner did not resize its window";
        return {};
    }
    settings.report ("resized\t" + describe (size));
    // The resized picture is written only when a file is given.
    if (settings.resizedPicture != juce::File() &&
        ! writePng (waitForPicture (window, settings.timeoutSeconds, uncovered), settings.resizedPicture, error))
        return {};
    return size;
}

juce::String WindowChecks::describe (juce::Rectangle<int> size)
{
    // Width and height separated by a tab, e.g. 800 and 600, as in the report lines.
    return juce::String (size.getWidth()) + "\t" + juce::String (size.getHeight());
}

bool WindowChecks::writePng (const juce::Image& image, const juce::File& file, juce::String& error)
{
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (image, png))
    {
        error = "cannot make the PNG data for " + file.getFullPathName();
        return false;
    }
    return OutputFile::write (file, png.getMemoryBlock(), error);
}
