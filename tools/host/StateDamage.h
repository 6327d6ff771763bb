#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Damages the plug-in's own state document inside a state a host saved. The
// host's wrapping (a VST3 component state, an LV2 state string, a VST 2
// bank) and what the framework's wrappers add around the document stay
// readable, so that the damage reaches the plug-in's own reading rather than
// stopping at a parser in front of it.
class StateDamage
{
public:
    enum class Kind
    {
        emptied,   // nothing left of the document
        truncated, // cut at a random place
        flipped    // random bits turned over
    };

    static juce::MemoryBlock apply (const juce::MemoryBlock& hostState, Kind kind, juce::Random& random);

private:
    // keepSize: the wrapping records sizes, so lost bytes read as zeros instead.
    static juce::MemoryBlock damageDocument (const juce::MemoryBlock& bytes, Kind kind, bool keepSize,
                                             juce::Random& random);
};
