/*
 * Wraps one plug-in instance, drives it like a host and throws ValidationFailure on any broken
 * expectation. The constructor picks the plug-in's own parameters and checks how many there are.
 * prepare must come before render, which fills the input, merges pending MIDI with random events,
 * sets random parameters and may cut the block into parts. Each part goes to renderPart for
 * processing and the output checks. Random numbers, counters, the output check, fault injection
 * and the stage name come from Shared, so counters add up across the instances of one validation
 * and one random source drives them all.
 */
#include "ValidatedInstance.h"

#include "ParameterIndex.h"
#include "ValidationFailure.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr float noiseInputLevel = 0.5f;
// Faults are planted only once counts.blocks reaches this, counted over every instance that shares
// the counters, and at most once per instance.
constexpr int injectionBlock = 100;
} // namespace

ValidatedInstance::ValidatedInstance (std::unique_ptr<juce::AudioPluginInstance> i, Shared& s)
    : instance (std::move (i)), shared (s), midiSource (s.random, s.rawMidi)
{
    ++shared.counts.instances;

    // The host's bypass switch and controls that are no part of the plug-in
    // (VST3's stand-ins for MIDI controllers) are not the plug-in's own.
    for (auto* parameter : instance->getParameters())
        if (parameter->isAutomatable() && parameter != instance->getBypassParameter())
            ownParameters.push_back (parameter);

    // The number of own parameters must equal numParameters exactly, or the validation stops at
    // construction.
    if ((int) ownParameters.size() != numParameters)
        fail ("the plug-in shows " + juce::String ((int) ownParameters.size()) + " parameters of its own, not " +
              juce::String (numParameters));
}

ValidatedInstance::~ValidatedInstance()
{
    // Members are destroyed in reverse order, so playHead goes before instance; the plug-in is
    // detached first so it never holds a destroyed play head.
    instance->setPlayHead (nullptr);
}

void ValidatedInstance::fail (const juce::String& problem) const
{
    throw ValidationFailure (shared.stage + ": " + problem);
}

void ValidatedInstance::prepare (double rate, int blockSize, bool releaseFirst)
{
    if (prepared && releaseFirst)
        instance->releaseResources();

    sampleRate = rate;
    maxBlockSize = blockSize;
    // A play head made before any rate was known used the 44100 fallback, so it is rebuilt here
    // with the new rate.
    if (playHead != nullptr)
        setTransport (bpm);

    // JUCE's VST3 host skips preparing an active instance whose rate and block
    // size it already holds, so they are recorded only after preparing.
    instance->enableAllBuses();
    instance->prepareToPlay (rate, blockSize);
    instance->setRateAndBufferSizeDetails (rate, blockSize);
    prepared = true;
    ++shared.counts.prepares;

    // There is at least one channel, so the buffers are never empty; a plug-in with 0 inputs and 2
    // outputs gets 2 channels in both the input and the processing buffer.
    numChannels = juce::jmax (1, instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    buffer.setSize (numChannels, juce::jmax (1, blockSize));
    input.setSize (numChannels, juce::jmax (1, blockSize));

    // Checked after the buffers are sized, so a throw here leaves the instance marked as prepared.
    if (instance->getTotalNumOutputChannels() != 2)
        fail ("the plug-in has " + juce::String (instance->getTotalNumOutputChannels()) + " outputs, not 2");
}

void ValidatedInstance::release()
{
    if (prepared)
        instance->releaseResources();
    prepared = false;
}

void ValidatedInstance::holdNotes (int count)
{
    shared.counts.midiEvents += midiSource.holdNotes (pending, count);
}

juce::AudioProcessorParameter* ValidatedInstance::findParameter (const juce::String& name) const
{
    for (auto* parameter : ownParameters)
        if (parameter->getName (1024) == name)
            return parameter;
    // fail throws, so the return below is never reached.
    fail ("no parameter named \"" + name + "\"");
    return nullptr;
}

void ValidatedInstance::setRandomParameters (int count)
{
    auto& random = shared.random;
    for (int i = 0; i < count; ++i)
    {
        // A held-back parameter drawn here is skipped without a replacement, so fewer than count
        // values may be set.
        auto* parameter = ownParameters[(size_t) random.nextInt ((int) ownParameters.size())];
        if (std::find (heldBack.begin(), heldBack.end(), parameter) != heldBack.end())
            continue;
        // The ends of the range come up more often than chance would bring them.
        const int pick = random.nextInt (10);
        // Picks 0 and 1 each have a 1 in 10 chance, so each end of the range comes up in about 10%
        // of the sets.
        const float value = pick == 0 ? 0.0f : pick == 1 ? 1.0f : random.nextFloat();
        parameter->setValueNotifyingHost (value);
        ++shared.counts.parameterSets;
    }
}

void ValidatedInstance::holdBack (const juce::StringArray& names)
{
    heldBack.clear();
    for (const auto& name : names)
        heldBack.push_back (findParameter (name));
}

void ValidatedInstance::setParameter (const juce::String& name, float value)
{
    findParameter (name)->setValueNotifyingHost (value);
    ++shared.counts.parameterSets;
}

void ValidatedInstance::panic()
{
    auto* parameter = findParameter ("Panic");
    // A value of 0.3 moves to 1 and a value of 0.7 moves to 0, so the value always changes.
    parameter->setValueNotifyingHost (parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
    ++shared.counts.parameterSets;
}

void ValidatedInstance::setTransport (double newBpm)
{
    bpm = newBpm;
    // The 44100 fallback applies when the transport is set before the first prepare.
    auto next = bpm > 0.0 ? std::make_unique<HostPlayHead> (sampleRate > 0.0 ? sampleRate : 44100.0, bpm) : nullptr;
    // The plug-in gets the new head, or nullptr, before the assignment destroys the old one.
    instance->setPlayHead (next.get());
    playHead = std::move (next);
}

juce::MemoryBlock ValidatedInstance::getState()
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}

void ValidatedInstance::setState (const juce::MemoryBlock& state)
{
    instance->setStateInformation (state.getData(), (int) state.getSize());
}

void ValidatedInstance::render (const Block& block)
{
    const int n = block.numSamples;
    // A block of 0 samples is allowed and renders nothing.
    if (! prepared || n < 0 || n > maxBlockSize)
        fail ("a block of " + juce::String (n) + " samples does not fit the preparation for " +
              juce::String (maxBlockSize));

    auto& random = shared.random;
    midi.clear();
    // Messages queued by holdNotes and sendNow all land at sample 0 of this block, then leave the
    // queue.
    midi.addEvents (pending, 0, -1, 0);
    pending.clear();
    if (block.midiEventsPerSecond > 0.0)
        shared.counts.midiEvents += midiSource.fill (midi, n, sampleRate, block.midiEventsPerSecond);

    if (block.noiseInput)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                input.setSample (ch, i, noiseInputLevel * (2.0f * random.nextFloat() - 1.0f));
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.copyFrom (ch, 0, input, ch, 0, n);
    }
    else
    {
        input.clear();
        buffer.clear();
    }

    // Automation between blocks, at about the asked rate.
    if (block.parameterSetsPerSecond > 0.0)
    {
        // For example, 20 sets per second over 480 samples at 48000 Hz gives 0.2 expected sets:
        // none, or one with chance 0.2, so the average keeps to the rate.
        const double expected = block.parameterSetsPerSecond * juce::jmax (1, n) / sampleRate;
        int count = (int) expected;
        if (random.nextDouble() < expected - count)
            ++count;
        setRandomParameters (count);
    }

    // JUCE's hosting API has no sample-accurate parameter changes, so a host
    // that automates inside a block cuts it at the automation points.
    if (block.allowSplit && n >= 2 && random.nextInt (4) == 0)
    {
        // About one block in four is split. The ends 0 and n are joined by one to three cuts in
        // 1..n-1, and sorting and dropping duplicates leaves rising points: with n = 512 and cuts
        // 200 and 200, the parts are 0–200 and 200–512.
        std::vector<int> cuts { 0, n };
        for (int i = random.nextInt (3); i >= 0; --i)
            cuts.push_back (1 + random.nextInt (n - 1));
        std::sort (cuts.begin(), cuts.end());
        cuts.erase (std::unique (cuts.begin(), cuts.end()), cuts.end());

        for (size_t part = 0; part + 1 < cuts.size(); ++part)
        {
            const int start = cuts[part];
            const int length = cuts[part + 1] - start;
            partMidi.clear();
            // Takes the events inside the part and shifts them so that the part starts at sample
            // 0.
            partMidi.addEvents (midi, start, length, -start);
            // The first part uses the values set before the block; each later cut stands for an
            // automation point and gets one or two new values.
            if (part > 0)
                setRandomParameters (1 + random.nextInt (2));
            renderPart (start, length, partMidi, block);
        }
    }
    else
    {
        renderPart (0, n, midi, block);
    }
    // position moves by the whole block, split or not, so the play head's time runs on without
    // gaps.
    position += n;
}

void ValidatedInstance::renderPart (int start, int numSamples, juce::MidiBuffer& events, const Block& block)
{
    const bool bypassed = block.bypassed;
    // A view into buffer at the part's offset, so the plug-in writes in place into the block's
    // output.
    juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), numChannels, start, numSamples);
    if (playHead != nullptr)
        playHead->setSamplePosition (position + start);

    if (bypassed)
        instance->processBlockBypassed (view, events);
    else
        instance->processBlock (view, events);

    auto& counts = shared.counts;
    ++counts.blocks;
    counts.bypassedBlocks += bypassed ? 1 : 0;
    counts.samples += numSamples;
    // After processing, events holds what the plug-in left in it, and that is counted as its MIDI
    // output.
    counts.midiOutEvents += events.getNumEvents();

    // Faults the validator plants in the output to show that its checks catch them.
    if (counts.blocks >= injectionBlock && numSamples > 0 && ! injected)
    {
        // The nan fault goes into channel 0 and the peak fault into channel 1 at twice the bound,
        // both in the middle of the part; any other value plants nothing but still sets injected.
        if (shared.injectedFault == "nan")
            view.setSample (0, numSamples / 2, std::numeric_limits<float>::quiet_NaN());
        else if (shared.injectedFault == "peak")
            view.setSample (1, numSamples / 2, 2.0f * OutputCheck::sampleBound);
        injected = true;
    }

    const int outputs = instance->getTotalNumOutputChannels();
    // With checkAudio off only the audio check is skipped; the MIDI check runs on every part.
    if (const auto problem = block.checkAudio ? shared.check.checkAudio (view, outputs, numSamples) : juce::String();
        problem.isNotEmpty())
        fail (problem + " of a block of " + juce::String (numSamples) + " (block " + juce::String (counts.blocks) +
              ")");
    if (const auto problem = OutputCheck::checkMidi (events, numSamples); problem.isNotEmpty())
        fail (problem + " (block " + juce::String (counts.blocks) + ")");
}
