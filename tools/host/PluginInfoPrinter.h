#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Describes a loaded plug-in as tab-separated lines, one field or one
// parameter a line, in a fixed order that scripts and tests can parse:
//
//   name<TAB>...           (and descriptiveName, manufacturer, version, format,
//                           uniqueId, identifier, instanceName, isInstrument,
//                           inputChannels, outputChannels, acceptsMidi,
//                           producesMidi, bypassParameter, parameterCount)
//   param<TAB>index<TAB>id<TAB>name<TAB>text<TAB>value
//
// Tabs and line breaks inside a field are printed as spaces.
class PluginInfoPrinter
{
public:
    static juce::String describe (juce::AudioPluginInstance& instance);

    // The parameter's host-side ID: LV2 symbols and VST3 IDs; the index for VST 2.
    static juce::String getParameterId (juce::AudioProcessorParameter& parameter);

    // A normalised value printed so that reading it back gives the same float.
    static juce::String formatValue (float value);
};
