#include "StateRoundTrip.h"

#include "OfflineRenderer.h"
#include "PluginInfoPrinter.h"

StateRoundTrip::StateRoundTrip (PluginLoader& l, double rate, int block)
    : loader (l), sampleRate (rate), blockSize (block)
{
}

bool StateRoundTrip::run (juce::AudioPluginInstance& original, juce::StringArray& differences, juce::String& error)
{
    OfflineRenderer::settle (original, sampleRate, blockSize);
    savedState.reset();
    original.getStateInformation (savedState);

    auto fresh = loader.createInstance (sampleRate, blockSize, error);
    if (fresh == nullptr)
        return false;

    fresh->setStateInformation (savedState.getData(), (int) savedState.getSize());
    OfflineRenderer::settle (*fresh, sampleRate, blockSize);

    differences = compare (original, *fresh);
    return true;
}

juce::StringArray StateRoundTrip::compare (juce::AudioProcessor& expected, juce::AudioProcessor& actual)
{
    juce::StringArray differences;
    const auto& before = expected.getParameters();
    const auto& after = actual.getParameters();

    if (before.size() != after.size())
        differences.add ("parameter count: " + juce::String (before.size()) + " != " + juce::String (after.size()));

    for (int i = 0; i < juce::jmin (before.size(), after.size()); ++i)
    {
        const float valueBefore = before[i]->getValue();
        const float valueAfter = after[i]->getValue();
        const auto textBefore = before[i]->getCurrentValueAsText();
        const auto textAfter = after[i]->getCurrentValueAsText();

        if (valueBefore != valueAfter || textBefore != textAfter)
        {
            differences.add ("param\t" + juce::String (i) + '\t' + before[i]->getName (1024) + '\t' +
                             PluginInfoPrinter::formatValue (valueBefore) + " \"" + textBefore +
                             "\" != " + PluginInfoPrinter::formatValue (valueAfter) + " \"" + textAfter + '"');
        }
    }
    return differences;
}
