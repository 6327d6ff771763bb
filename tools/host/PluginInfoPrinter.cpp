/*
 * Describes a plug-in instance as text lines of key, tab, value: its description fields, channel
 * and MIDI abilities, bypass index and parameter count. Then come one "param" line per parameter
 * with index, ID, name, value text and raw normalised value.
 */
#include "PluginInfoPrinter.h"

namespace
{
juce::String field (const juce::String& text)
{
    // Each tab, carriage return or newline becomes one space, so no value can split a line or add
    // a column.
    return text.replaceCharacters ("\t\r\n", "   ");
}

void addLine (juce::String& out, const juce::String& key, const juce::String& value)
{
    out << key << '\t' << field (value) << '\n';
}
} // namespace

juce::String PluginInfoPrinter::describe (juce::AudioPluginInstance& instance)
{
    const auto description = instance.getPluginDescription();
    juce::String out;

    addLine (out, "name", description.name);
    addLine (out, "descriptiveName", description.descriptiveName);
    addLine (out, "manufacturer", description.manufacturerName);
    addLine (out, "version", description.version);
    addLine (out, "format", description.pluginFormatName);
    addLine (out, "uniqueId", juce::String::toHexString (description.uniqueId));
    addLine (out, "identifier", description.fileOrIdentifier);
    addLine (out, "instanceName", instance.getName());
    // Flags are printed as 0 or 1.
    addLine (out, "isInstrument", juce::String ((int) description.isInstrument));
    addLine (out, "inputChannels", juce::String (instance.getTotalNumInputChannels()));
    addLine (out, "outputChannels", juce::String (instance.getTotalNumOutputChannels()));
    addLine (out, "acceptsMidi", juce::String ((int) instance.acceptsMidi()));
    addLine (out, "producesMidi", juce::String ((int) instance.producesMidi()));

    const auto* bypass = instance.getBypassParameter();
    // -1 stands for a plug-in without a bypass parameter.
    addLine (out, "bypassParameter", juce::String (bypass != nullptr ? bypass->getParameterIndex() : -1));

    const auto& parameters = instance.getParameters();
    addLine (out, "parameterCount", juce::String (parameters.size()));

    for (auto* parameter : parameters)
    {
        // Names are requested at up to 1024 characters, and the raw value goes through formatValue
        // so it reads back exactly.
        out << "param\t" << parameter->getParameterIndex() << '\t' << field (getParameterId (*parameter)) << '\t'
            << field (parameter->getName (1024)) << '\t' << field (parameter->getCurrentValueAsText()) << '\t'
            << formatValue (parameter->getValue()) << '\n';
    }
    return out;
}

juce::String PluginInfoPrinter::getParameterId (juce::AudioProcessorParameter& parameter)
{
    // Hosted parameters carry their own string ID; others fall back to their index as text.
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
        return hosted->getParameterID();
    return juce::String (parameter.getParameterIndex());
}

// With %.9g, 0.1f prints as 0.100000001, which parses back to the same float.
juce::String PluginInfoPrinter::formatValue (float value)
{
    // Nine significant digits read back to the same float.
    return juce::String::formatted ("%.9g", (double) value);
}
