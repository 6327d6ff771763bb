/*
 * Builds the parameter block with an identity tuning table, maps raw 0..1 control values through
 * response curves into stored values, and writes and reads the tuning table as XML child elements.
 */
#include "EngineParameters.h"

#include "XmlNumber.h"

#include <cmath>

EngineParameters::EngineParameters (float sampleRate, MidiOutBuffer* out) : midiOut (out)
{
    cutoffSmoother.setSampleRate (sampleRate);
    // Entry i starts as i semitones, so an untouched table is equal-tempered.
    for (int i = 0; i < numNotes; ++i)
        tuningTable[i] = (float) i;
}

namespace
{
// The shared knee of several curves: (5v)^2 x 0.2 below 0.2.
float lowKnee (float v)
{
    // At 0.1 this gives (0.5)^2 x 0.2 = 0.05; at 0.2 both branches give 0.2, so the curve has no
    // step.
    return v < 0.2f ? std::pow (5.0f * v, 2.0f) * 0.2f : v;
}
} // namespace

float EngineParameters::setDcoLfoValue (float v)
{
    v = lowKnee (v);
    // Both branches meet at 0.5; the final 2^v - 1 then maps 0 to 0 and 1 to 1.
    if (v < 0.5f)
        v = (std::pow (10.0f, 2.0f * v) - 1.0f) / 9.0f * 0.5f;
    return parameters[dcolfovalue] = std::pow (2.0f, v) - 1.0f;
}

float EngineParameters::setFilterModulationValue (float v)
{
    if (v < 0.5f)
        v = (std::pow (25.0f, v) - 1.0f) * 0.25f * 0.5f;
    return parameters[filtermodulationvalue] = (std::pow (2.0f, v) - 1.0f) * 0.5f;
}

float EngineParameters::setAdsrAttack (float v)
{
    v = lowKnee (v);
    return adsrAttack = (std::pow (100.0f, v) - 1.0f) / 99.0f * 0.5f + std::pow (v, 4.0f) * 0.5f;
}

float EngineParameters::setFilterEnvelopeValue (float v)
{
    v = lowKnee (v);
    const float w = v < 0.33333334f ? std::pow (3.0f * v, 2.0f) / 3.0f : v;
    return parameters[filterenvelopevalue] = std::pow (2.0f, w * 0.91f) - 1.0f;
}

float EngineParameters::pitchOfNote (int note) const
{
    const int clamped = juce::jlimit (0, numNotes - 1, note);
    // Note 130 clamps to 127 and gives tuningTable[127] + 3; note -2 gives tuningTable[0] - 2.
    return tuningTable[clamped] + (float) (note - clamped);
}

std::unique_ptr<juce::XmlElement> EngineParameters::createTuningTableXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("tuningtable");
    for (float entry : tuningTable)
        xml->createNewChildElement ("entry")->setAttribute ("tuning", XmlNumber::format ((double) entry));
    return xml;
}

void EngineParameters::restoreTuningTableFromXml (const juce::XmlElement& program)
{
    const auto* table = program.getChildByName ("tuningtable");
    if (table == nullptr)
        return;

    int i = 0;
    for (const auto* entry : table->getChildIterator())
    {
        // Entries past 128 are ignored, a shorter table leaves the remaining entries as they were,
        // and the default passed for each entry is its own index.
        if (i >= numNotes)
            break;
        tuningTable[i] = (float) XmlNumber::read (*entry, "tuning", (double) i);
        ++i;
    }
}
