/*
 * Implements the display over Xlib. A private Connection owns the server handle and closes it when
 * the display object is destroyed. open must succeed before any other call, because every method
 * reads the handle it sets. capture copies a window's pixels, converting each one through its
 * visual's colour masks. getScreenBounds and findLargestTopLevelWindow query window attributes.
 * The pointer methods send fake input through the XTest extension and flush it at once, calling
 * the caller's callback after each event so the event loop can handle it.
 */
#include "X11Display.h"

// After JUCE's headers: the X headers define macros with common names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

struct X11Display::Connection
{
    ::Display* display = nullptr;

    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
};

namespace
{
// Returning 0 lets Xlib carry on after an error, such as a query on a window that has just gone,
// instead of reaching the default handler.
int ignoreError (::Display*, XErrorEvent*)
{
    return 0;
}

// Channel values of a pixel from the masks of its visual.
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    // A visual without this channel yields 0 here; otherwise the loop below would never end on a
    // zero mask.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const auto bits = mask >> shift;
    // The channel is rescaled to 0–255. For example, with mask 0xF800, shift is 11 and bits is 31;
    // a raw value of 31 gives 255 and 16 gives 131.
    return (juce::uint8) (((pixel & mask) >> shift) * 255 / bits);
}
} // namespace

X11Display::X11Display() : connection (std::make_unique<Connection>()) {}

X11Display::~X11Display() = default;

bool X11Display::open (juce::String& error)
{
    connection->display = XOpenDisplay (nullptr);
    if (connection->display == nullptr)
    {
        error = "no X display to show the editor on (is DISPLAY set?)";
        return false;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (connection->display, &eventBase, &errorBase, &major, &minor))
    {
        error = "the X display has no test extension for pointer input";
        return false;
    }
    // On a bare X server no window manager has made the window-protocol
    // atoms yet; a plug-in or application looking them up then finds none,
    // fails to set its window's protocols and can never be asked to close.
    for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING" })
        XInternAtom (connection->display, name, False);
    // The round trip makes sure the server holds the atoms before open returns, so a client
    // started afterwards finds them.
    XSync (connection->display, False);

    ignoreErrors();
    return true;
}

void X11Display::ignoreErrors()
{
    XSetErrorHandler (ignoreError);
}

juce::Image X11Display::capture (WindowId window)
{
    auto* display = connection->display;
    XWindowAttributes attributes {};
    // An unmapped window has no contents to read, so an empty image stands for it.
    if (! XGetWindowAttributes (display, window, &attributes) || attributes.map_state != IsViewable)
        return {};

    auto* xImage = XGetImage (display, window, 0, 0, (unsigned int) attributes.width, (unsigned int) attributes.height,
                              AllPlanes, ZPixmap);
    if (xImage == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            // XGetPixel works for any depth and byte order of the server's image, at the cost of
            // one call per pixel.
            const auto pixel = XGetPixel (xImage, x, y);
            image.setPixelAt (x, y,
                              juce::Colour (channel (pixel, xImage->red_mask), channel (pixel, xImage->green_mask),
                                            channel (pixel, xImage->blue_mask)));
        }
    XDestroyImage (xImage);
    return image;
}

juce::Rectangle<int> X11Display::getScreenBounds (WindowId window)
{
    auto* display = connection->display;
    XWindowAttributes attributes {};
    if (! XGetWindowAttributes (display, window, &attributes))
        return {};
    int x = 0, y = 0;
    ::Window child = 0;
    // Translating the origin to the root gives the window's position on the screen even inside
    // another window; the size stays the window's own.
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

X11Display::WindowId X11Display::findLargestTopLevelWindow()
{
    auto* display = connection->display;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root are searched; 0 means none was found or the query failed.
    if (! XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count))
        return 0;

    WindowId largest = 0;
    long largestArea = 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        // The area is computed in long so large windows cannot overflow int. The strict comparison
        // keeps the first of equal-sized windows.
        if (XGetWindowAttributes (display, children[i], &attributes) && attributes.map_state == IsViewable &&
            (long) attributes.width * attributes.height > largestArea)
        {
            largest = children[i];
            largestArea = (long) attributes.width * attributes.height;
        }
    }
    if (children != nullptr)
        XFree (children);
    return largest;
}

void X11Display::movePointer (juce::Point<int> position)
{
    // Screen -1 moves the pointer on the screen it is already on.
    XTestFakeMotionEvent (connection->display, -1, position.x, position.y, CurrentTime);
    XFlush (connection->display);
}

void X11Display::dragPointer (juce::Point<int> from, juce::Point<int> to, const std::function<void()>& betweenSteps)
{
    auto* display = connection->display;
    const auto move = [&] (juce::Point<int> p)
    {
        movePointer (p);
        betweenSteps();
    };

    move (from);
    // The press comes after the move, so the button goes down at the starting point.
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XFlush (display);
    betweenSteps();

    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i)
        move (from + (to - from) * i / steps);

    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XFlush (display);
    betweenSteps();
}

void X11Display::click (juce::Point<int> position, const std::function<void()>& betweenSteps)
{
    auto* display = connection->display;
    movePointer (position);
    betweenSteps();
    // Flushing and running the loop after each edge delivers the press and the release as two
    // separate events.
    for (const bool pressed : { true, false })
    {
        XTestFakeButtonEvent (display, 1, pressed ? True : False, CurrentTime);
        XFlush (display);
        betweenSteps();
    }
}

void X11Display::requestClose (WindowId window)
{
    auto* display = connection->display;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask, the message goes only to the client that created the window.
    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
}
