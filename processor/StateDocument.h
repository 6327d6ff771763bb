#pragma once

#include <juce_core/juce_core.h>

class EngineParameters;
class Program;

namespace juce
{
class AudioProcessor;
}

// The XML document of one sound: the program record with its tuning and
// voice tunings, and the MIDI map. The host's state, preset files and bank
// files all hold it.
class StateDocument
{
public:
    // The processor applies a restored program and guards the engine's tables
    // with its callback lock.
    StateDocument (juce::AudioProcessor& processor, Program& program, EngineParameters& params);

    juce::XmlElement create() const;

    // Reads a document into the record and the engine; a non-empty name
    // replaces the document's. False when nothing changed that the panel
    // should hear of (a document whose "programs" is empty).
    bool restore (const juce::XmlElement* root, const juce::String& name);

private:
    juce::AudioProcessor& processor;
    Program& program;
    EngineParameters& params;

    JUCE_DECLARE_NON_COPYABLE (StateDocument)
};
