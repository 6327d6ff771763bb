#pragma once

#include "OfflineRenderer.h"

// Writes the MIDI a plug-in sent as text, one event a line:
//   sample<TAB>seconds<TAB>hex bytes<TAB>description
class MidiEventLog
{
public:
    static juce::String format (const std::vector<OfflineRenderer::MidiOutEvent>& events, double sampleRate);
    static bool write (const juce::File& file, const std::vector<OfflineRenderer::MidiOutEvent>& events,
                       double sampleRate, juce::String& error);
};
