#include "XmlNumber.h"

#include <charconv>
#include <cmath>

juce::String XmlNumber::format (double value)
{
    char text[64];
    const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 20);
    return juce::String (text, (size_t) (result.ptr - text));
}

double XmlNumber::read (const juce::XmlElement& element, const char* attribute, double fallback)
{
    if (! element.hasAttribute (attribute))
        return fallback;
    const double value = element.getDoubleAttribute (attribute, fallback);
    return std::isfinite (value) ? value : fallback;
}
