#pragma once

#include "VoiceTuning.h"

#include <juce_core/juce_core.h>

#include <memory>

// Six per-voice tuning records; voice i of either pool uses record i mod 6.
class VoiceTuningTable
{
public:
    static constexpr int count = 6;

    VoiceTuningTable();

    void reset();

    VoiceTuning& operator[] (int index) { return entries[index % count]; }
    const VoiceTuning& operator[] (int index) const { return entries[index % count]; }

    // A new "voicetunings" element holding the raw values.
    std::unique_ptr<juce::XmlElement> createXml() const;

    // Reads the "voicetunings" child of a program element, if there is one.
    void restoreFromXml (const juce::XmlElement& program);

private:
    VoiceTuning entries[count];
};
