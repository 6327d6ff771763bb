/*
 * Implements the checks a fuzz target runs on a processor after each input. Each failed check
 * prints what it found to stderr and then calls __builtin_trap. requireStableState writes the
 * state, reads it back and compares a second write with the first. renderChord drives four blocks
 * of a fixed chord and runs requireFinite and requireEventsInside on each block's output.
 */
#include "ProcessorProbe.h"

#include <cmath>
#include <cstdio>

void ProcessorProbe::requireFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const float* samples = buffer.getReadPointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (samples[i]))
            {
                std::fprintf (stderr, "non-finite sample %g on channel %d at sample %d\n", (double) samples[i], channel,
                              i);
                __builtin_trap();
            }
    }
}

void ProcessorProbe::requireEventsInside (const juce::MidiBuffer& midi, int numSamples)
{
    for (const auto metadata : midi)
        if (metadata.samplePosition < 0 || metadata.samplePosition >= numSamples)
        {
            std::fprintf (stderr, "event sent at sample %d of a %d-sample block\n", metadata.samplePosition,
                          numSamples);
            __builtin_trap();
        }
}

void ProcessorProbe::requireStableState (KivCore& core)
{
    juce::MemoryBlock written;
    core.getStateInformation (written);
    // The round trip must match byte for byte, so a value that reads back rounded or clamped makes
    // the second write differ and traps.
    core.setStateInformation (written.getData(), (int) written.getSize());

    juce::MemoryBlock rewritten;
    core.getStateInformation (rewritten);
    if (rewritten != written)
    {
        std::fprintf (stderr, "the state written after reading its own state differs:\n%s\n%s\n",
                      static_cast<const char*> (written.getData()) + 8,
                      static_cast<const char*> (rewritten.getData()) + 8);
        __builtin_trap();
    }
}

void ProcessorProbe::renderChord (KivCore& core)
{
    constexpr int blockSize = 128;
    juce::AudioBuffer<float> buffer (2, blockSize);
    // Notes start in block 0 and one of the four is released in block 2, so both attack and a
    // mid-chord release are played. The buffer is cleared before each block so that only the
    // processor's own output is checked.
    for (int block = 0; block < 4; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            for (const int note : { 48, 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        if (block == 2)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

        buffer.clear();
        core.processBlock (buffer, midi);
        requireFinite (buffer);
        requireEventsInside (midi, blockSize);
    }
}
