#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// A VST3 plug-in's own answer to which parameter a MIDI channel's controller
// drives, asked for any channel and controller number. JUCE's VST3 host asks
// only for those a MIDI message can carry, so this loads the bundle's module
// itself and creates and connects its component and edit controller as a
// host does.
class Vst3MidiMapping
{
public:
    Vst3MidiMapping();
    ~Vst3MidiMapping();

    // Fails with a message.
    bool open (const juce::File& bundle, juce::String& error);

    // The title of the parameter the edit controller names; nothing when it
    // answers that the controller drives none.
    std::optional<juce::String> getAssignedParameter (int channel, int controller) const;

private:
    struct Module;
    std::unique_ptr<Module> module;
};
