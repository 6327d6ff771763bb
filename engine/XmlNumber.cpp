/*
 * Writes doubles as locale-independent text with 20 significant digits and reads them back.
 * Reading falls back when an attribute is absent or out of float range.
 */
#include "XmlNumber.h"

#include "DecimalText.h"

#include <cfloat>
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
    // Everything read is stored as a float: beyond its range counts as missing.
    const double value = DecimalText::read (element.getStringAttribute (attribute));
    // NaN fails this comparison, so it also yields the fallback.
    return std::fabs (value) <= FLT_MAX ? value : fallback;
}
