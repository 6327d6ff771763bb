#pragma once

#include <juce_core/juce_core.h>

// What a host validation did, for its summary line.
struct ValidationCounts
{
    int instances = 0;
    int prepares = 0;
    juce::int64 blocks = 0; // processBlock and processBlockBypassed calls
    juce::int64 bypassedBlocks = 0;
    juce::int64 samples = 0;
    juce::int64 parameterSets = 0;
    juce::int64 midiEvents = 0;    // sent to the plug-in
    juce::int64 midiOutEvents = 0; // sent by the plug-in
    int stateRoundTrips = 0;
    int damagedStates = 0;
};
