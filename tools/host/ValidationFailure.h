#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

// A check of the host validation that did not hold. Thrown by the validator's
// own code only, never across a plug-in call, and caught where the run ends.
class ValidationFailure : public std::runtime_error
{
public:
    explicit ValidationFailure (const juce::String& what) : std::runtime_error (what.toStdString()) {}
};
