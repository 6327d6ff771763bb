/*
 * Builds a KivCore processor at the scene's rate and block size with a playing test transport,
 * sets the sound and, for the full load, the chorus and arpeggiator, queues the chord's note-ons
 * and renders about one second of blocks before any timing starts. Each renderBlock then feeds the
 * queued MIDI once and moves the transport on by a block.
 */
#include "BenchmarkScene.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

BenchmarkScene::BenchmarkScene (const Settings& s)
    : settings (s), core (std::make_unique<KivCore>()), buffer (2, s.blockSize)
{
    core->setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    transport.playing = true;
    // The processor keeps this pointer to the scene's own transport; the destructor clears it
    // before the core is destroyed.
    core->setPlayHead (&transport);

    const std::pair<int, float> sound[] = {
        { dcopulseenabled, 1.0f },
        { dcosawenabled, 1.0f },
        { dcosuboscenabled, 1.0f },
        { dcosuboscvolume, 0.8f },
        { dconoisevolume, 0.3f },
        { dcolfovalue, 0.3f },
        { dcopwmvalue, 0.6f },
        { dcopwmmode, 1.0f },
        { lforate, 0.6f },
        { lfotriggermode, 0.5f },
        { filtercutoff, 0.55f },
        { filterresonance, 0.9f },
        { filterenvelopevalue, 0.4f },
        { filtermodulationvalue, 0.3f },
        { vcamode, 1.0f },
        { adsrattack, 0.1f },
        { adsrdecay, 0.5f },
        { adsrsustain, 0.7f },
        { adsrrelease, 0.4f },
        { volume, 0.3f },
        { maxpoly, 1.0f },
    };
    for (const auto& [index, value] : sound)
        core->setParameter (index, value);

    if (settings.fullLoad)
    {
        const std::pair<int, float> arp[] = { { chorus1enable, 1.0f },  { chorus2enable, 1.0f },
                                              { arpsyncenabled, 1.0f }, { hostsync, 1.0f },
                                              { arprate, 1.0f },        { arpmode, 0.5f },
                                              { arprange, 1.0f },       { voicehold, 1.0f },
                                              { arpenabled, 1.0f } };
        for (const auto& [index, value] : arp)
            core->setParameter (index, value);
    }

    // Notes rise three semitones from 48, each at its own sample offset; twelve notes reach 81.
    // The settling loop below runs sampleRate / blockSize blocks, e.g. 48000 / 512 = 93.
    for (int i = 0; i < settings.notes; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 3 * i, (juce::uint8) 100), i);
    // Let the chord's attack and the arpeggiator's rotation settle.
    for (int i = 0; i < (int) (settings.sampleRate / settings.blockSize); ++i)
        renderBlock();
}

BenchmarkScene::~BenchmarkScene()
{
    core->setPlayHead (nullptr);
}

void BenchmarkScene::renderBlock()
{
    buffer.clear();
    core->processBlock (buffer, midi);
    // Emptied after each block, so the note-ons reach only the first block and later blocks just
    // sustain them.
    midi.clear();
    transport.advance (settings.blockSize, settings.sampleRate);
}

int BenchmarkScene::countSoundingVoices()
{
    auto& engine = core->getEngine();
    int sounding = 0;
    // Twelve voices are checked: the arpeggiator's pool under full load, otherwise the voice
    // allocator's.
    for (int i = 0; i < 12; ++i)
        sounding +=
            ! (settings.fullLoad ? engine.arpeggiator->getVoice (i) : engine.voiceAllocator->getVoice (i)).isSilent();
    return sounding;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
