/*
 * Reads the trimmed text with strtod. The finite and whole-number variants chain onto parse and
 * narrow what it accepts.
 */
#include "NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

bool NumberText::parse (const juce::String& text, double& number)
{
    const auto utf8 = text.trim().toStdString();
    if (utf8.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    number = std::strtod (utf8.c_str(), &end);
    // Succeeds only when strtod consumed every byte and reported no range error: "12x" fails on
    // the end pointer, and "1e999" fails on ERANGE.
    return errno == 0 && end == utf8.c_str() + utf8.size();
}

bool NumberText::parseFinite (const juce::String& text, double& number)
{
    return parse (text, number) && std::isfinite (number);
}

bool NumberText::parseWhole (const juce::String& text, double& number)
{
    return parseFinite (text, number) && number == std::floor (number);
}
