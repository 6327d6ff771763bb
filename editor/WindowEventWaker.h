#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Gets window events that the X connection already holds handled. The
// framework's Linux loop reads the connection only when its socket becomes
// readable, but a request that waits for a reply, or a paint checking for its
// completion, moves every event that has arrived into Xlib's own queue; such
// an event (a window manager's close request, say) then waits for the next
// one to arrive, which on a quiet display may be never. While events wait,
// each tick sends the window a message of its own, which wakes the loop.
class WindowEventWaker : private juce::Timer
{
public:
    static constexpr int periodMs = 200;

    explicit WindowEventWaker (juce::Component& window);
    ~WindowEventWaker() override;

    // Sends the wake-up message if events wait; whether any did.
    bool wakeIfEventsWait();

private:
    void timerCallback() override;

    juce::Component& window;
    unsigned long wakeAtom = 0;
};
