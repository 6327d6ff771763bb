#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// The host's own connection to the X server that shows the editor windows:
// what the windows show, where they are, and real pointer input, as a user
// would give it, through the server's test extension.
class X11Display
{
public:
    using WindowId = unsigned long;

    X11Display();
    ~X11Display();

    // Fails with a message when there is no display or no test extension.
    bool open (juce::String& error);

    // Makes X errors harmless for the whole process. A plug-in in this
    // process and the host each swap Xlib's process-wide error handler, and
    // an error that one of them would ignore can otherwise reach Xlib's
    // default handler, which ends the process.
    static void ignoreErrors();

    // What the window and everything inside it shows now.
    juce::Image capture (WindowId window);

    // The window's area on the screen; empty when it is gone.
    juce::Rectangle<int> getScreenBounds (WindowId window);

    // The largest mapped window directly on the screen, or 0.
    WindowId findLargestTopLevelWindow();

    // Moves the pointer to a screen point.
    void movePointer (juce::Point<int> position);

    // Presses the first button at one screen point, moves in steps to another
    // and releases it; between steps the caller's event loop runs.
    void dragPointer (juce::Point<int> from, juce::Point<int> to, const std::function<void()>& betweenSteps);

    // Presses and releases the first button at a screen point; between the
    // steps the caller's event loop runs.
    void click (juce::Point<int> position, const std::function<void()>& betweenSteps);

    // Asks the window to close, as a window manager's close button does.
    void requestClose (WindowId window);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
