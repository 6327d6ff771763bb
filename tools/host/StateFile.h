#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A plug-in's state as the host stores it, saved to and loaded from a file
// byte for byte. A preset file (.psorvikx), which holds the plug-in's state
// document as text, loads into the VST3 as well.
class StateFile
{
public:
    static bool save (juce::AudioProcessor& processor, const juce::File& file, juce::String& error);
    static bool load (juce::AudioProcessor& processor, const juce::File& file, juce::String& error);
};
