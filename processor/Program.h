#pragma once

#include "ParameterIndex.h"

#include <juce_core/juce_core.h>

#include <atomic>

// The one sound the processor holds: its name, the file it came from, the 56
// stored parameter values and the MIDI controller map.
//
// Values and map entries are atomics: hosts read parameters from any thread
// while the audio thread learns controllers; name and path are read under a
// small lock.
class Program
{
public:
    static constexpr int midiMapSize = 256;

    Program();

    float getParameter (int index) const { return parameters[index].load (std::memory_order_relaxed); }
    void setParameter (int index, float value) { parameters[index].store (value, std::memory_order_relaxed); }

    int getMidiMapEntry (int controller) const { return midiMap[controller].load (std::memory_order_relaxed); }
    void setMidiMapEntry (int controller, int index) { midiMap[controller].store (index, std::memory_order_relaxed); }
    void clearMidiMap();

    // Appends a "midimap" element with one "map" per mapped controller.
    void createMidiMapXml (juce::XmlElement& root) const;

    // Merges the document's "midimap" into the current map.
    void restoreMidiMapFromXml (const juce::XmlElement& root);

    // Sets "path", "programname" and every saved parameter on a "program" element.
    void writeToXml (juce::XmlElement& program) const;

    // Reads one "program" element; version decides how old documents are read.
    void restoreFromXml (const juce::XmlElement& program, float version);

    // Name and path are read by hosts' state calls on their own threads.
    juce::String getName() const;
    void setName (const juce::String& newName);
    juce::String getPath() const;
    void setPath (const juce::String& newPath);

private:
    juce::String name;
    juce::String path;
    mutable juce::SpinLock textLock;
    std::atomic<float> parameters[numParameters];
    std::atomic<int> midiMap[midiMapSize];
};
