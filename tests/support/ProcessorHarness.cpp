/*
 * Owns a KivCore and feeds it through processBlock in blocks of at most blockSize samples. It
 * takes MIDI from a queue stamped in absolute samples and collects what the processor sends back.
 * One absolute position, kept across render calls, ties together the queue, the collected output
 * and the optional TestTransport, so successive renders continue one timeline.
 */
#include "ProcessorHarness.h"

ProcessorHarness::ProcessorHarness (double rate, int block)
    : sampleRate (rate), blockSize (block), processor (std::make_unique<KivCore>())
{
    processor->setRateAndBufferSizeDetails (rate, block);
}

ProcessorHarness::~ProcessorHarness()
{
    // Clearing the play head leaves the processor no pointer to a destroyed transport: declared
    // after the processor, the transport is destroyed before it.
    processor->setPlayHead (nullptr);
}

void ProcessorHarness::setParameters (std::initializer_list<std::pair<int, float>> values)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    for (const auto& [index, value] : values)
        processor->setParameter (index, value);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void ProcessorHarness::setPlainSaw()
{
    setParameters ({ { dcopulseenabled, 0.0f },
                     { dcosawenabled, 1.0f },
                     { dcosuboscenabled, 0.0f },
                     { dconoisevolume, 0.0f },
                     { filtercutoff, 1.0f },
                     { filterresonance, 0.0f },
                     { filterenvelopevalue, 0.0f },
                     { filterkeyboardvalue, 0.0f },
                     { volume, 0.6f },
                     { vcamode, 1.0f },
                     { adsrattack, 0.0f },
                     { adsrdecay, 0.0f },
                     { adsrsustain, 1.0f },
                     { adsrrelease, 0.0f } });
}

void ProcessorHarness::noteOn (int sample, int note, int velocity, int channel)
{
    event (sample, juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity));
}

void ProcessorHarness::noteOff (int sample, int note, int channel)
{
    event (sample, juce::MidiMessage::noteOff (channel, note));
}

void ProcessorHarness::event (int sample, const juce::MidiMessage& message)
{
    pending.addEvent (message, sample);
}

void ProcessorHarness::setTransport (double bpm, bool playing)
{
    if (playHead == nullptr)
    {
        // Created once; later calls only change the tempo and play state of the same transport.
        playHead = std::make_unique<TestTransport>();
        processor->setPlayHead (playHead.get());
    }
    playHead->bpm = bpm;
    playHead->playing = playing;
}

std::vector<float> ProcessorHarness::render (int samples, std::vector<float>* right)
{
    std::vector<float> left;
    left.reserve ((size_t) samples);
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int done = 0; done < samples;)
    {
        // The last block may be shorter: 1200 samples at a block size of 512 render as 512, 512
        // and 176.
        const int n = std::min (blockSize, samples - done);
        buffer.setSize (2, n, false, false, true);
        buffer.clear();

        juce::MidiBuffer midi;
        // Queued events are never removed; each block takes those inside its window and restamps
        // them relative to it, so an event stamped before the current position is never sent.
        for (const auto metadata : pending)
            if (metadata.samplePosition >= position && metadata.samplePosition < position + n)
                midi.addEvent (metadata.getMessage(), metadata.samplePosition - position);

        processor->processBlock (buffer, midi);

        // After processing, the buffer holds what the processor sent out; it is recorded at
        // absolute positions.
        for (const auto metadata : midi)
            midiOut.emplace_back (position + metadata.samplePosition, metadata.getMessage());
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        if (right != nullptr)
            right->insert (right->end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + n);

        // Advanced after the block, so the next block sees the moved position.
        if (playHead != nullptr)
            playHead->advance (n, sampleRate);
        position += n;
        done += n;
    }
    return left;
}
