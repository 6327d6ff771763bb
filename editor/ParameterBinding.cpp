/*
 * Stores a control's parameter index under the "index" property and reads it back. The result is
 * -1 when the property was never set.
 */
#include "ParameterBinding.h"

const juce::Identifier ParameterBinding::property { "index" };

void ParameterBinding::bind (juce::Component& control, int parameterIndex)
{
    control.getProperties().set (property, parameterIndex);
}

int ParameterBinding::parameterOf (const juce::Component& control)
{
    const auto* value = control.getProperties().getVarPointer (property);
    return value != nullptr ? (int) *value : -1;
}
