#include "DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace
{
// Whether a number too large or too small for a double is the small kind: the
// power of ten of its first significant digit, plus its exponent, is negative.
bool isBelowOne (const char* number, const char* end)
{
    const auto exponentMark = std::find_if (number, end, [] (char c) { return c == 'e' || c == 'E'; });
    const auto point = std::find (number, exponentMark, '.');
    const auto firstDigit = std::find_if (number, exponentMark, [] (char c) { return c >= '1' && c <= '9'; });
    // Lengths are bounded by the text, so these stay far from overflowing.
    long long power = firstDigit < point ? (long long) (point - firstDigit) - 1
                                         : -(long long) (std::count (point, firstDigit, '0') + 1);

    long long exponent = 0;
    const char* digit = exponentMark == end ? end : exponentMark + 1;
    const bool negativeExponent = digit != end && *digit == '-';
    if (digit != end && (*digit == '-' || *digit == '+'))
        ++digit;
    for (; digit != end && exponent < (1LL << 40); ++digit)
        exponent = exponent * 10 + (*digit - '0');
    power += negativeExponent ? -exponent : exponent;
    return power < 0;
}
} // namespace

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
        value = isBelowOne (begin, result.ptr) ? 0.0 : std::numeric_limits<double>::infinity();
    else if (result.ec != std::errc())
        value = 0.0;
    return negative ? -value : value;
}
