/*
 * Checks that a plug-in's state survives a save and restore. run settles the original by rendering
 * silent blocks until the host's view of it stops changing, then saves its state. It asks the
 * loader for a fresh instance at the same rate and block size, restores the state into it and
 * settles that one the same way. Both instances then go to compare. savedState keeps the saved
 * bytes after run, and compare pairs parameters by index, so both instances must list them in the
 * same order.
 */
#include "StateRoundTrip.h"

#include "OfflineRenderer.h"
#include "PluginInfoPrinter.h"
#include "SettledWait.h"

StateRoundTrip::StateRoundTrip (PluginLoader& l, double rate, int block)
    : loader (l), sampleRate (rate), blockSize (block)
{
}

namespace
{
// The parameter values the host shows, and the plug-in's state.
juce::MemoryBlock hostView (juce::AudioPluginInstance& instance)
{
    // Each parameter's normalised value is written as a raw float and followed by the state bytes,
    // so a change in either makes the block differ; this is the view the settle step watches
    // between silent blocks.
    juce::MemoryOutputStream view;
    for (const auto* parameter : instance.getParameters())
        view.writeFloat (parameter->getValue());
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    view << state;
    return view.getMemoryBlock();
}
} // namespace

bool StateRoundTrip::run (juce::AudioPluginInstance& original, juce::StringArray& differences, juce::String& error)
{
    if (! settle (original, error))
        return false;
    // Cleared first so that nothing from an earlier run is left in it.
    savedState.reset();
    original.getStateInformation (savedState);

    auto fresh = loader.createInstance (sampleRate, blockSize, error);
    if (fresh == nullptr)
        return false;

    fresh->setStateInformation (savedState.getData(), (int) savedState.getSize());
    if (! settle (*fresh, error))
        return false;

    differences = compare (original, *fresh);
    return true;
}

bool StateRoundTrip::settle (juce::AudioPluginInstance& instance, juce::String& error)
{
    // Values the plug-in changed by itself (a sync source switching the others
    // off) reach the host later, from the plug-in's own threads, and may need
    // a block or two to travel.
    juce::String problem;
    OfflineRenderer::prepare (instance, sampleRate, blockSize);
    const bool settled = SettledWait::run ([&] { return hostView (instance); },
                                           [&] { OfflineRenderer::playSilence (instance, blockSize); }, problem);
    instance.releaseResources();
    if (! settled)
        error = "the parameters did not settle: " + problem;
    return settled;
}

juce::StringArray StateRoundTrip::compare (juce::AudioProcessor& expected, juce::AudioProcessor& actual)
{
    juce::StringArray differences;
    const auto& before = expected.getParameters();
    const auto& after = actual.getParameters();

    if (before.size() != after.size())
        differences.add ("parameter count: " + juce::String (before.size()) + " != " + juce::String (after.size()));

    // When the counts differ, only the parameters both instances have are compared; the count
    // mismatch is already reported above.
    for (int i = 0; i < juce::jmin (before.size(), after.size()); ++i)
    {
        const float valueBefore = before[i]->getValue();
        const float valueAfter = after[i]->getValue();
        const auto textBefore = before[i]->getCurrentValueAsText();
        const auto textAfter = after[i]->getCurrentValueAsText();

        // The comparison is exact: a value one rounding step off counts as a difference, and so
        // does an equal value whose text differs.
        if (valueBefore != valueAfter || textBefore != textAfter)
        {
            // One tab-separated line with the index, the name, then the value and quoted text
            // before and after.
            differences.add ("param\t" + juce::String (i) + '\t' + before[i]->getName (1024) + '\t' +
                             PluginInfoPrinter::formatValue (valueBefore) + " \"" + textBefore +
                             "\" != " + PluginInfoPrinter::formatValue (valueAfter) + " \"" + textAfter + '"');
        }
    }
    return differences;
}
