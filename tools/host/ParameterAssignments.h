#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <set>
#include <vector>

// Normalised parameter values (0 to 1) to give a plug-in, by parameter index.
class ParameterAssignments
{
public:
    struct Assignment
    {
        int index;
        float value;
    };

    // Adds "index=value" items separated by commas.
    bool parse (const juce::String& text, juce::String& error);

    // One repeatable pseudo-random value for every parameter not skipped.
    static ParameterAssignments random (juce::int64 seed, int numParameters, const std::set<int>& skipped);

    // Fails, setting nothing, when an index is outside the plug-in's parameters.
    bool apply (juce::AudioProcessor& processor, juce::String& error) const;

    const std::vector<Assignment>& getItems() const { return items; }

private:
    std::vector<Assignment> items;
};
