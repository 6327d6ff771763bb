#include "StateFile.h"

#include "OutputFile.h"

bool StateFile::save (juce::AudioProcessor& processor, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return OutputFile::write (file, state, error);
}

bool StateFile::load (juce::AudioProcessor& processor, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock state;
    if (! file.existsAsFile() || ! file.loadFileAsData (state))
    {
        error = "cannot read " + file.getFullPathName();
        return false;
    }

    // A preset file holds the plug-in's own state document as text. A VST3
    // host stores that document, in its binary wrapping, as the component's
    // state inside a document of its own; the preset goes in the same way.
    if (file.hasFileExtension ("psorvikx"))
    {
        const auto document = juce::parseXML (state.toString());
        const auto* instance = dynamic_cast<juce::AudioPluginInstance*> (&processor);
        if (document == nullptr || instance == nullptr || instance->getPluginDescription().pluginFormatName != "VST3")
        {
            error = "a preset file loads into the VST3 only: " + file.getFullPathName();
            return false;
        }
        juce::MemoryBlock componentState;
        juce::AudioProcessor::copyXmlToBinary (*document, componentState);
        juce::XmlElement hostState ("VST3PluginState");
        hostState.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
        state.reset();
        juce::AudioProcessor::copyXmlToBinary (hostState, state);
    }

    processor.setStateInformation (state.getData(), (int) state.getSize());
    return true;
}
