/*
 * Collects index/value pairs, either parsed from comma-separated text or drawn from a seeded
 * generator. apply checks every index against the processor before setting any value.
 */
#include "ParameterAssignments.h"

#include "NumberText.h"

bool ParameterAssignments::parse (const juce::String& text, juce::String& error)
{
    for (const auto& item : juce::StringArray::fromTokens (text, ",", {}))
    {
        // Blank items are skipped rather than rejected.
        if (item.trim().isEmpty())
            continue;

        double index = 0.0;
        double value = 0.0;
        // The index must be a non-negative whole number, so "2.5=0.3" and "-1=0" are both rejected
        // here.
        if (! item.containsChar ('=') || ! NumberText::parse (item.upToFirstOccurrenceOf ("=", false, false), index) ||
            ! NumberText::parse (item.fromFirstOccurrenceOf ("=", false, false), value) || index < 0.0 ||
            index != (double) (int) index)
        {
            error = "expected index=value, not \"" + item + "\"";
            return false;
        }
        // Written as a negation so that NaN, which NumberText::parse accepts, fails too.
        if (! (value >= 0.0 && value <= 1.0))
        {
            error = "parameter values are normalised from 0 to 1: \"" + item + "\"";
            return false;
        }
        items.push_back ({ (int) index, (float) value });
    }
    return true;
}

ParameterAssignments ParameterAssignments::random (juce::int64 seed, int numParameters, const std::set<int>& skipped)
{
    ParameterAssignments result;
    juce::Random random (seed);
    for (int index = 0; index < numParameters; ++index)
    {
        // A value is drawn for every index, skipped or not, so a given seed gives each parameter
        // the same value whatever the skipped set.
        const float value = random.nextFloat();
        if (skipped.count (index) == 0)
            result.items.push_back ({ index, value });
    }
    return result;
}

bool ParameterAssignments::apply (juce::AudioProcessor& processor, juce::String& error) const
{
    const auto& parameters = processor.getParameters();
    for (const auto& item : items)
    {
        // Every index is checked before any is set, so a failure leaves the plug-in untouched.
        if (! juce::isPositiveAndBelow (item.index, parameters.size()))
        {
            error = "no parameter " + juce::String (item.index) + " (the plug-in has " +
                    juce::String (parameters.size()) + ")";
            return false;
        }
    }
    for (const auto& item : items)
        parameters[item.index]->setValueNotifyingHost (item.value);
    return true;
}
