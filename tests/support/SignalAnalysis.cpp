/*
 * Measures rendered audio over a sample range: level, peak, finiteness, pitch from zero crossings,
 * and the amplitude of one frequency by the Goertzel recurrence. An end of 0, or one past the
 * vector's size, means up to the vector's end.
 */
#include "SignalAnalysis.h"

#include <algorithm>
#include <cmath>

namespace
{
size_t endOf (const std::vector<float>& x, size_t end)
{
    return end == 0 || end > x.size() ? x.size() : end;
}
} // namespace

double SignalAnalysis::rms (const std::vector<float>& x, size_t begin, size_t end)
{
    end = endOf (x, end);
    if (end <= begin)
        return 0.0;
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (end - begin));
}

double SignalAnalysis::rmsDb (const std::vector<float>& x, size_t begin, size_t end)
{
    // Floored so that silence gives -400 dB instead of minus infinity.
    return 20.0 * std::log10 (std::max (rms (x, begin, end), 1e-20));
}

float SignalAnalysis::peak (const std::vector<float>& x, size_t begin, size_t end)
{
    end = endOf (x, end);
    float p = 0.0f;
    for (size_t i = begin; i < end; ++i)
        p = std::max (p, std::fabs (x[i]));
    return p;
}

bool SignalAnalysis::allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}

double SignalAnalysis::frequency (const std::vector<float>& x, double sampleRate, size_t begin, size_t end)
{
    end = endOf (x, end);
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = begin + 1; i < end; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // Linear interpolation between the two samples: -0.25 then 0.75 puts the crossing a
            // quarter of the way between them, at i - 0.75.
            const double t = (double) (i - 1) + x[i - 1] / (double) (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    }
    // The first crossing only starts the count, so each later one adds a period; fewer than two
    // crossings give 0.
    return crossings > 0 ? sampleRate * crossings / (last - first) : 0.0;
}

double SignalAnalysis::magnitudeAt (const std::vector<float>& x, double frequency, double sampleRate, size_t begin,
                                    size_t end)
{
    end = endOf (x, end);
    const double w = 2.0 * 3.141592653589793 * frequency / sampleRate;
    const double coefficient = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = begin; i < end; ++i)
    {
        const double s0 = x[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Goertzel power from the last two states; it is clamped at zero against rounding before the
    // root is taken.
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return std::sqrt (std::max (power, 0.0)) / (double) (end - begin);
}
