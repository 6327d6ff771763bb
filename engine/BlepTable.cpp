/*
 * Builds, once and on first use, a cumulative windowed-sinc step. It also builds a row-ordered
 * copy of it, so that one offset's 32 taps lie side by side.
 */
#include "BlepTable.h"

#include <array>
#include <cmath>

namespace
{
std::array<float, BlepTable::length> buildTable()
{
    constexpr double pi = 3.14159265358979323846;
    constexpr int n = BlepTable::length;
    std::array<double, n> sums {};
    double sum = 0.0;

    // Running sum of a Blackman-windowed sinc centred on the table's middle, 128 points per
    // sample; dividing by the final sum below makes the step end at exactly 1.
    for (int i = 0; i < n; ++i)
    {
        const double x = (double) (i - n / 2) / BlepTable::subSteps;
        const double sinc = x == 0.0 ? 1.0 : std::sin (pi * x) / (pi * x);
        const double window = 0.42 - 0.5 * std::cos (2.0 * pi * i / n) + 0.08 * std::cos (4.0 * pi * i / n);
        sum += sinc * window;
        sums[(size_t) i] = sum;
    }

    std::array<float, n> table {};
    for (int i = 0; i < n; ++i)
        table[(size_t) i] = (float) (sums[(size_t) i] / sum);
    return table;
}

struct Rows
{
    float row[BlepTable::numRows][BlepTable::ringLength] {};
};

Rows buildRows (const float* table)
{
    Rows rows;
    // Row r, tap i reads entry r + 128 i. Rows 128 and 129 reach entry 4096 or beyond in their
    // last tap, and that tap stays 0.
    for (int r = 0; r < BlepTable::numRows; ++r)
        for (int i = 0; i < BlepTable::ringLength; ++i)
            if (r + BlepTable::subSteps * i < BlepTable::length)
                rows.row[r][i] = table[r + BlepTable::subSteps * i];
    return rows;
}
} // namespace

const float* BlepTable::get()
{
    // A function-local static is built once, on the first call, even if threads race.
    static const auto table = buildTable();
    return table.data();
}

const float (*BlepTable::getRows())[BlepTable::ringLength]
{
    // Building the rows calls get(), so the first getRows() also builds the table.
    static const auto rows = buildRows (get());
    return rows.row;
}
