#include "DecimalText.h"

#include <algorithm>
#include <charconv>
#include <limits>

double DecimalText::read (juce::StringRef text)
{
    const char* begin = text.text.findEndOfWhitespace().getAddress();
    const char* const end = begin + std::strlen (begin);

    bool negative = false;
    if (begin != end && (*begin == '-' || *begin == '+'))
        negative = *begin++ == '-';
    if (begin == end || *begin == '-' || *begin == '+')
        return 0.0;

    double value = 0.0;
    const auto result = std::from_chars (begin, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
    {
        const auto exponent = std::find_if (begin, result.ptr, [] (char c) { return c == 'e' || c == 'E'; });
        const bool tiny = exponent != result.ptr && exponent + 1 != result.ptr && exponent[1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    else if (result.ec != std::errc())
    {
        value = 0.0;
    }
    return negative ? -value : value;
}
