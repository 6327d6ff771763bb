/*
 * Tests DecimalText::read against juce::String::getDoubleValue on ordinary and malformed text,
 * then checks that values beyond a double's range come out as zero or signed infinity, whether the
 * digit count or the exponent carries them there.
 */
#include "DecimalText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const double infinity = std::numeric_limits<double>::infinity();

std::string zeros (int count)
{
    return std::string ((size_t) count, '0');
}
} // namespace

// Ordinary numbers read exactly as the framework reads them.
TEST (DecimalText, ReadsWhatTheFrameworkReads)
{
    for (const char* text : { "0", "0.25", "-1.5", "+2", "  7.125", "1e3", "2.5E-3", "0.3000000119", "12abc", ".5",
                              "5.", "abc", "", "-", "e5", "--1", "3.4028234663852886e38", "1.401298464324817e-45" })
        EXPECT_EQ (DecimalText::read (text), juce::String (text).getDoubleValue()) << text;
}

// Numbers beyond a double read as zero or infinity, however their text is made.
TEST (DecimalText, NumbersBeyondADouble)
{
    // Digits and exponent combine before the range is judged. "0." with 400 zeros, then "1e800",
    // is 1e399, which gives infinity. A 1 with 400 zeros and "e-800" is 1e-400, which gives 0.
    const std::pair<std::string, double> cases[] = {
        { "1e-4500000001", 0.0 },
        { "1e4500000001", infinity },
        { "-5e99999999999", -infinity },
        { "0." + zeros (400) + "1", 0.0 },
        { "1" + zeros (400), infinity },
        { "-1" + zeros (400) + ".5", -infinity },
        { "0." + zeros (400) + "1e800", infinity },
        { "1" + zeros (400) + "e-800", 0.0 },
        { "1e+400", infinity },
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ (DecimalText::read (text), value) << text.substr (0, 40);
}
