#include "StateFile.h"

bool StateFile::save (juce::AudioProcessor& processor, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    if (! file.replaceWithData (state.getData(), state.getSize()))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}

bool StateFile::load (juce::AudioProcessor& processor, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock state;
    if (! file.existsAsFile() || ! file.loadFileAsData (state))
    {
        error = "cannot read " + file.getFullPathName();
        return false;
    }

    // A preset file holds the state's document as text; hand it over wrapped
    // the way a host stores it.
    if (file.hasFileExtension ("psorvikx"))
    {
        const auto document = juce::parseXML (state.toString());
        if (document == nullptr)
        {
            error = "not a document: " + file.getFullPathName();
            return false;
        }
        state.reset();
        juce::AudioProcessor::copyXmlToBinary (*document, state);
    }

    processor.setStateInformation (state.getData(), (int) state.getSize());
    return true;
}
