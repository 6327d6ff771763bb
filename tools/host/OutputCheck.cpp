/*
 * Checks a plug-in's output block by block. checkAudio reports the first bad sample and keeps a
 * running peak across calls on the same object, while checkMidi keeps no state.
 */
#include "OutputCheck.h"

#include <cmath>

juce::String OutputCheck::checkAudio (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* samples = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            // NaN is tested first because every comparison with NaN is false, so the magnitude
            // test below would let it through.
            if (std::isnan (x))
                return "NaN at channel " + juce::String (ch) + ", sample " + juce::String (i);
            if (std::isinf (x))
                return "infinity at channel " + juce::String (ch) + ", sample " + juce::String (i);
            const float magnitude = std::abs (x);
            if (magnitude > sampleBound)
                return "sample " + juce::String (x) + " beyond +-" + juce::String (sampleBound) + " at channel " +
                       juce::String (ch) + ", sample " + juce::String (i);
            // Only samples that passed update the peak. A block that fails midway leaves the peak
            // of the samples before the failure.
            peak = juce::jmax (peak, magnitude);
        }
    }
    return {};
}

juce::String OutputCheck::checkMidi (const juce::MidiBuffer& midi, int numSamples)
{
    for (const auto metadata : midi)
    {
        const auto where = " at sample " + juce::String (metadata.samplePosition);
        // A block of no samples has nowhere to put an event but its start.
        if (metadata.samplePosition < 0 || metadata.samplePosition >= juce::jmax (1, numSamples))
            return "MIDI output outside the block of " + juce::String (numSamples) + " samples" + where;

        const auto* data = metadata.data;
        const int size = metadata.numBytes;
        // A status byte has its top bit set, so 0x90 (note-on) passes and 0x40 does not.
        if (size < 1 || data[0] < 0x80)
            return "MIDI output without a status byte" + where;
        // Channel messages, with status below 0xf0, must have exactly their standard length, so a
        // note-on 0x90 needs 3 bytes. System messages such as SysEx vary in length and skip this
        // check.
        if (data[0] < 0xf0 && size != juce::MidiMessage::getMessageLengthFromFirstByte (data[0]))
            return "MIDI output of " + juce::String (size) + " bytes for status " +
                   juce::String::toHexString (data[0]) + where;
        // Data bytes of channel messages must stay below 0x80.
        if (data[0] < 0xf0)
            for (int i = 1; i < size; ++i)
                if (data[i] >= 0x80)
                    return "MIDI output with a data byte of 0x" + juce::String::toHexString (data[i]) + where;
    }
    return {};
}
