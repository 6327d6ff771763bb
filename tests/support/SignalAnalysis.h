#pragma once

#include <cstddef>
#include <vector>

// Measurements of rendered audio.
struct SignalAnalysis
{
    static double rms (const std::vector<float>& x, std::size_t begin = 0, std::size_t end = 0);
    static double rmsDb (const std::vector<float>& x, std::size_t begin = 0, std::size_t end = 0);
    static float peak (const std::vector<float>& x, std::size_t begin = 0, std::size_t end = 0);
    static bool allFinite (const std::vector<float>& x);

    // Amplitude of one frequency component (Goertzel), 0.5 for a full-scale sine's half.
    static double magnitudeAt (const std::vector<float>& x, double frequency, double sampleRate, std::size_t begin = 0,
                               std::size_t end = 0);

    // Frequency from the spacing of rising zero crossings (interpolated), in Hz.
    static double frequency (const std::vector<float>& x, double sampleRate, std::size_t begin = 0,
                             std::size_t end = 0);
};
