#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Finds one plug-in from a VST3 bundle, a VST 2 shared object, an LV2 bundle
// folder or an LV2 URI, and makes as many instances of it as asked for.
//
// The formats (and LV2's world of loaded bundles) live as long as the loader,
// so the loader must outlive every instance it made.
class PluginLoader
{
public:
    PluginLoader();

    // lv2SearchPath: folders holding LV2 bundles, separated by ':'; relative
    // folders are taken from the working folder. Fails with a message.
    bool locate (const juce::String& target, const juce::String& lv2SearchPath, juce::String& error);

    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize, juce::String& error);

    const juce::PluginDescription& getDescription() const { return description; }

private:
    bool locateVst3 (const juce::File& bundle, juce::String& error);
    bool locateVst2 (const juce::File& library, juce::String& error);
    bool locateLv2 (const juce::String& uri, juce::FileSearchPath searchPath, juce::String& error);
    bool pickFirst (juce::OwnedArray<juce::PluginDescription>& found, const juce::String& target, juce::String& error);
    juce::AudioPluginFormat* findFormat (const juce::String& name) const;

    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
};
