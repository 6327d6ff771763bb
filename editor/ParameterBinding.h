#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Which parameter a panel control edits: an int in the control's component
// properties, read back by the panel's listeners from the control that calls them.
struct ParameterBinding
{
    static const juce::Identifier property;

    static void bind (juce::Component& control, int parameterIndex);

    // -1 when the control edits no parameter.
    static int parameterOf (const juce::Component& control);
};
