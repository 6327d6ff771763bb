/*
 * Saves and loads the six tuning records as XML. A table pairs attribute names with member
 * pointers. Writing reads each raw value through the table, and reading passes each value through
 * its setter, so the derived offsets and factors are rebuilt.
 */
#include "VoiceTuningTable.h"

#include "XmlNumber.h"

namespace
{
struct Field
{
    const char* attribute;
    float VoiceTuning::*raw;
    void (VoiceTuning::*set) (float);
};

// This order is the attribute order written. Reading looks each attribute up by name, so order
// does not matter there.
const Field fields[] = {
    { "cutoff", &VoiceTuning::cutoff, &VoiceTuning::setCutoff },
    { "detune", &VoiceTuning::detune, &VoiceTuning::setDetune },
    { "attack", &VoiceTuning::attack, &VoiceTuning::setAttack },
    { "decay", &VoiceTuning::decay, &VoiceTuning::setDecay },
    { "release", &VoiceTuning::release, &VoiceTuning::setRelease },
};
} // namespace

VoiceTuningTable::VoiceTuningTable() = default;

void VoiceTuningTable::reset()
{
    for (auto& e : entries)
        e = VoiceTuning {};
}

std::unique_ptr<juce::XmlElement> VoiceTuningTable::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("voicetunings");
    for (const auto& e : entries)
    {
        auto* child = xml->createNewChildElement ("voicetuning");
        for (const auto& f : fields)
            child->setAttribute (f.attribute, XmlNumber::format ((double) (e.*f.raw)));
    }
    return xml;
}

void VoiceTuningTable::restoreFromXml (const juce::XmlElement& program)
{
    const auto* tunings = program.getChildByName ("voicetunings");
    if (tunings == nullptr)
        return;

    int index = 0;
    for (const auto* child : tunings->getChildIterator())
    {
        // Children beyond count are ignored. When there are fewer children, the remaining records
        // keep their current values. A missing attribute sets the neutral 0.5.
        if (index >= count)
            break;
        auto& e = entries[index++];
        for (const auto& f : fields)
            (e.*f.set) ((float) XmlNumber::read (*child, f.attribute, 0.5));
    }
}
