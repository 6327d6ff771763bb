// Events that Xlib has already read from the display connection get handled:
// the framework's loop waits for the socket, which stays quiet, until the
// waker sends its wake-up.

// Before the X headers, whose macros clash with its names.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "OnScreen.h"
#include "WindowEventWaker.h"

namespace
{
::Display* display()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

int eventsWaiting()
{
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display(), QueuedAlready);
}

// An event for the window, read into Xlib's queue by a round trip made
// outside the loop, as the framework's own paints and queries do.
void strandEvent (juce::Component& window)
{
    auto* x = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (::Window) window.getPeer()->getNativeHandle();
    event.xclient.message_type = x->xInternAtom (display(), "KIV_TEST_EVENT", False);
    event.xclient.format = 32;
    x->xSendEvent (display(), event.xclient.window, False, NoEventMask, &event);
    x->xSync (display(), False);
}
} // namespace

TEST (WindowEventWaker, EventsAlreadyReadAreHandled)
{
    // Never shown: no paints or exposures come to wake the loop by chance.
    juce::Component window;
    window.setSize (200, 100);
    window.addToDesktop (0);
    ASSERT_NE (window.getPeer(), nullptr);
    WindowEventWaker waker (window);
    ASSERT_TRUE (OnScreen::runUntil ([] { return eventsWaiting() == 0; }));

    strandEvent (window);
    ASSERT_GT (eventsWaiting(), 0);
    EXPECT_TRUE (waker.wakeIfEventsWait());
    EXPECT_TRUE (OnScreen::runUntil ([] { return eventsWaiting() == 0; }));
    EXPECT_FALSE (waker.wakeIfEventsWait());
}
