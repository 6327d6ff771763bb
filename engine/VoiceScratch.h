#pragma once

// What the steps of one sample of a bank's voices hand to each other, one
// element per slot. Going through memory keeps each step's values in
// registers of its own.
template <int n> struct VoiceScratch
{
    alignas (64) float envelope[n];
    alignas (64) float input[n];
    alignas (64) float cutoff[n];
    alignas (64) double coefficient[n];
    alignas (64) double subSamples[4][n];
};
