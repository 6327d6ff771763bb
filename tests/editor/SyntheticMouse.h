#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse gestures delivered straight to a component, as the framework would
// deliver them from a real pointer: positions are the component's own.
class SyntheticMouse
{
public:
    explicit SyntheticMouse (juce::Component& target);

    void press (juce::Point<float> position);
    // Moves a pressed pointer in small steps to the position.
    void dragTo (juce::Point<float> position);
    void release();

    void click (juce::Point<float> position);
    void doubleClick (juce::Point<float> position);
    void drag (juce::Point<float> from, juce::Point<float> to);
    void enter (juce::Point<float> position);
    void exit (juce::Point<float> position);
    // Turns the wheel by notches as a mouse's wheel on this platform does, one
    // event per notch; positive is up, away from the user.
    void turnWheel (juce::Point<float> position, int notches);

private:
    juce::MouseEvent event (juce::Point<float> position, juce::ModifierKeys modifiers, int clicks,
                            juce::Time time = juce::Time::getCurrentTime()) const;

    juce::Component& component;
    juce::Point<float> downPosition, lastPosition;
    juce::Time downTime;
    int clickCount = 1;
};

// A click in the middle of a component.
void clickCentre (juce::Component& component);
