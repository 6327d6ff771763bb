#pragma once

#include "PluginLoader.h"

// Saves an instance's state, restores it into a fresh instance of the same
// plug-in and compares every parameter: the normalised values exactly, and
// the value texts.
class StateRoundTrip
{
public:
    StateRoundTrip (PluginLoader& loader, double sampleRate, int blockSize);

    // False with an error when no comparison could be made; otherwise true,
    // with one line for each parameter that differs (none when all match).
    bool run (juce::AudioPluginInstance& original, juce::StringArray& differences, juce::String& error);

    const juce::MemoryBlock& getSavedState() const { return savedState; }

    static juce::StringArray compare (juce::AudioProcessor& expected, juce::AudioProcessor& actual);

private:
    bool settle (juce::AudioPluginInstance& instance, juce::String& error);

    PluginLoader& loader;
    double sampleRate;
    int blockSize;
    juce::MemoryBlock savedState;
};
