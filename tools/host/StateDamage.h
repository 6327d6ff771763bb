#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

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

    // One state for each bit of the last bytes of what the plug-in and its
    // format wrapper stored (the VST3 component state with the wrapper's own
    // data after the plug-in's, the LV2 state string, the VST 2 bank), with
    // that single bit turned over.
    static std::vector<juce::MemoryBlock> flipEachBit (const juce::MemoryBlock& hostState, int lastBytes);

private:
    // Applies a damage to the stored part of a host's state and wraps it up again.
    using PayloadDamage = std::function<juce::MemoryBlock (const juce::MemoryBlock& payload, bool keepSize)>;
    static juce::MemoryBlock damagePayload (const juce::MemoryBlock& hostState, const PayloadDamage& damage);

    // keepSize: the wrapping records sizes, so lost bytes read as zeros instead.
    static juce::MemoryBlock damageDocument (const juce::MemoryBlock& bytes, Kind kind, bool keepSize,
                                             juce::Random& random);
};
