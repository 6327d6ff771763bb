/*
 * Builds mouse events by hand and calls the target component's handlers directly, without the
 * desktop's event dispatch. Every event comes from the main mouse source and names the component
 * as both its event and original component. press records the down position and time that later
 * events in a gesture report, so dragTo and release rely on an earlier press. click, doubleClick
 * and drag combine these steps, and clickCount carries the count the press and release events
 * report.
 */
#include "SyntheticMouse.h"

namespace
{
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
}

SyntheticMouse::SyntheticMouse (juce::Component& target) : component (target) {}

juce::MouseEvent SyntheticMouse::event (juce::Point<float> position, juce::ModifierKeys modifiers, int clicks,
                                        juce::Time time) const
{
    // The last argument marks the event as dragged whenever it lies any distance from the press
    // point. A drag that ends back at the start therefore reads as not dragged.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                             time, downPosition, downTime, clicks, position.getDistanceFrom (downPosition) > 0.0f);
}

void SyntheticMouse::press (juce::Point<float> position)
{
    downPosition = lastPosition = position;
    downTime = juce::Time::getCurrentTime();
    component.mouseDown (event (position, leftButton, clickCount));
}

void SyntheticMouse::dragTo (juce::Point<float> position)
{
    constexpr int steps = 8;
    const auto start = lastPosition;
    // Sends eight evenly spaced events from the last position, the eighth landing exactly on the
    // target. For example, from (0, 0) to (16, 0) they fall at x = 2, 4, … 16.
    for (int i = 1; i <= steps; ++i)
        component.mouseDrag (event (start + (position - start) * ((float) i / (float) steps), leftButton, 1));
    lastPosition = position;
}

void SyntheticMouse::release()
{
    component.mouseUp (event (lastPosition, leftButton, clickCount));
}

void SyntheticMouse::click (juce::Point<float> position)
{
    clickCount = 1;
    press (position);
    release();
}

void SyntheticMouse::doubleClick (juce::Point<float> position)
{
    click (position);
    // The second press and release report two clicks, as the framework does for a double-click.
    // The count then goes back to one for later gestures.
    clickCount = 2;
    press (position);
    component.mouseDoubleClick (event (position, leftButton, 2));
    release();
    clickCount = 1;
}

void SyntheticMouse::drag (juce::Point<float> from, juce::Point<float> to)
{
    clickCount = 1;
    press (from);
    dragTo (to);
    release();
}

void SyntheticMouse::enter (juce::Point<float> position)
{
    component.mouseEnter (event (position, {}, 0));
}

void SyntheticMouse::exit (juce::Point<float> position)
{
    component.mouseExit (event (position, {}, 0));
}

void SyntheticMouse::turnWheel (juce::Point<float> position, int notches)
{
    juce::MouseWheelDetails notch {};
    // Each notch moves deltaY by 50/256, about 0.195, with the sign giving the direction. Zero
    // notches sends no event.
    notch.deltaY = (notches > 0 ? 50.0f : -50.0f) / 256.0f;
    for (int i = 0; i < std::abs (notches); ++i)
    {
        // The framework drops a wheel event that carries its predecessor's
        // time, so no two carry the same one.
        static juce::Time lastTime;
        // lastTime is static, so the one-millisecond spacing holds across calls and across
        // instances, even when the clock has not moved on.
        lastTime = juce::jmax (juce::Time::getCurrentTime(), lastTime + juce::RelativeTime::milliseconds (1));
        component.mouseWheelMove (event (position, {}, 0, lastTime), notch);
    }
}

void clickCentre (juce::Component& component)
{
    SyntheticMouse (component).click (component.getLocalBounds().getCentre().toFloat());
}
