// The framework declares its X window system only to those who ask for the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "WindowEventWaker.h"

WindowEventWaker::WindowEventWaker (juce::Component& w) : window (w)
{
    startTimer (periodMs);
}

WindowEventWaker::~WindowEventWaker()
{
    stopTimer();
}

void WindowEventWaker::timerCallback()
{
    wakeIfEventsWait();
}

bool WindowEventWaker::wakeIfEventsWait()
{
    auto* peer = window.getPeer();
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    // Counting what is queued already reads nothing from the connection.
    if (x->xEventsQueued (display, QueuedAlready) == 0)
        return false;

    // A type of its own, which the framework passes over.
    if (wakeAtom == 0)
        wakeAtom = x->xInternAtom (display, "KIV_WAKE_EVENT_LOOP", False);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (::Window) peer->getNativeHandle();
    event.xclient.message_type = (Atom) wakeAtom;
    event.xclient.format = 32;
    x->xSendEvent (display, event.xclient.window, False, NoEventMask, &event);
    x->xFlush (display);
    return true;
}
