/*
 * Generates random MIDI for each block from a caller's juce::Random, keeping a list of the notes
 * it has turned on so that most note-offs match an earlier note-on. fill chooses between a burst
 * and a count drawn around the requested rate, and addRandomEvent picks each event's kind from
 * weighted ranges; the two setters narrow those kinds. holdNotes and fill share the held list,
 * which forgetNotes clears.
 */
#include "RandomMidiSource.h"

#include <cmath>

namespace
{
// Cap on the held list; addNoteOn sends a note-off instead once it is reached, so the list stays
// bounded.
constexpr int maxHeldNotes = 24;
constexpr int burstEvents = 64;
constexpr int clockRun = 24; // a beat's worth of clock ticks
} // namespace

RandomMidiSource::RandomMidiSource (juce::Random& r, bool raw) : random (r), rawBytes (raw) {}

// nextInt needs a bound above zero, so a zero-length block puts every event at sample 0.
int RandomMidiSource::pickPosition (int numSamples)
{
    return numSamples > 0 ? random.nextInt (numSamples) : 0;
}

int RandomMidiSource::fill (juce::MidiBuffer& midi, int numSamples, double sampleRate, double eventsPerSecond)
{
    // A burst: many events in one block, often all at one sample.
    if (random.nextInt (200) == 0)
    {
        // -1 gives each event of the burst its own position; otherwise all 64 share one sample.
        const int position = random.nextBool() ? pickPosition (numSamples) : -1;
        int added = 0;
        for (int i = 0; i < burstEvents; ++i)
            added += addRandomEvent (midi, position >= 0 ? position : pickPosition (numSamples));
        return added;
    }

    // Zero-length blocks get an event now and then too.
    const double expected = eventsPerSecond * juce::jmax (1, numSamples) / sampleRate;
    // The fraction becomes one more event with matching probability. Example: 20 events per
    // second, 512 samples at 48000 Hz expects 0.2133; count is 0, raised to 1 with probability
    // 0.2133. A zero-sample block is costed as one sample.
    int count = (int) std::floor (expected);
    if (random.nextDouble() < expected - count)
        ++count;

    int added = 0;
    for (int i = 0; i < count; ++i)
        added += addRandomEvent (midi, pickPosition (numSamples));
    return added;
}

int RandomMidiSource::holdNotes (juce::MidiBuffer& midi, int count)
{
    int added = 0;
    // Each goes through addNoteOn, so past the cap these become note-offs, still counted one each.
    for (int i = 0; i < count; ++i)
        added += addNoteOn (midi, 0, 1);
    return added;
}

int RandomMidiSource::addNoteOn (juce::MidiBuffer& midi, int position, int channel)
{
    if ((int) held.size() >= maxHeldNotes)
        return addNoteOff (midi, position);

    const int note = random.nextInt (128);
    // Velocity 1 to 127, as 0 would read as a note-off.
    const auto velocity = (juce::uint8) (1 + random.nextInt (127));
    midi.addEvent (juce::MidiMessage::noteOn (channel, note, velocity), position);
    // Channel and note are kept together so a later note-off matches the note-on exactly.
    held.push_back ({ channel, note });
    return 1;
}

int RandomMidiSource::addNoteOff (juce::MidiBuffer& midi, int position)
{
    int channel = 1 + random.nextInt (16);
    int note = random.nextInt (128);
    // One note-off in eight, and every one while nothing is held, names a random channel and note,
    // so note-offs for notes never played are sent too.
    if (! held.empty() && random.nextInt (8) != 0)
    {
        const auto index = (size_t) random.nextInt ((int) held.size());
        channel = held[index].channel;
        note = held[index].note;
        // The entry is removed so this path releases it only once.
        held.erase (held.begin() + (std::ptrdiff_t) index);
    }

    // A note-on of velocity 0 is a note-off too; many keyboards send nothing else.
    if (random.nextInt (3) == 0)
        midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 0), position);
    else
        midi.addEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8) random.nextInt (128)), position);
    return 1;
}

int RandomMidiSource::pickController()
{
    if (withoutDeferredChanges)
    {
        const int kept[] = { 64, 120, 123 };
        return kept[random.nextInt (3)];
    }

    switch (random.nextInt (8))
    {
        case 0: return 64;  // sustain
        case 1: return 120; // all sound off
        case 2: return 123; // all notes off
        case 3:
            // 121 plus 0 to 6 covers controllers 121 through 127.
            return 121 + random.nextInt (7); // reset, local control and the mode messages
        // Not 0: the plug-in saves a learned controller 0 but by design never
        // reads it back, so a state holding one could not come back the same.
        default: return 1 + random.nextInt (127);
    }
}

int RandomMidiSource::addBrokenMessage (juce::MidiBuffer& midi, int position)
{
    // A status byte from 0x80 to 0xEF, a channel message on any channel, with two random bytes
    // after it.
    juce::uint8 bytes[3] = { (juce::uint8) (0x80 + random.nextInt (0x70)), (juce::uint8) random.nextInt (256),
                             (juce::uint8) random.nextInt (256) };
    switch (random.nextInt (3))
    {
        // The length is 3 for most channel statuses, so 2 bytes go out; for program change and
        // channel pressure it is 2, so 1; jmax keeps at least the status byte.
        case 0:
            // Cut short: a channel message without its last data byte.
            midi.addEvent (bytes, juce::jmax (1, juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]) - 1),
                           position);
            break;
        case 1:
            // Running status: data bytes with no status byte.
            bytes[0] &= 0x7f;
            midi.addEvent (bytes, 2, position);
            break;
        default:
            // Data bytes with the top bit set.
            bytes[1] |= 0x80;
            midi.addEvent (bytes, 3, position);
            break;
    }
    return 1;
}

int RandomMidiSource::addRandomEvent (juce::MidiBuffer& midi, int position)
{
    // One event in ten goes to a random channel, the rest to channel 1.
    const int channel = random.nextInt (10) == 0 ? 1 + random.nextInt (16) : 1;
    // Out of 100: note-on 30, note-off 22, channel 16 notes 6, pitch wheel 8, controller 16, clock
    // runs 5, transport 3, program change 1, pressure 5, system exclusive 2, broken message 2.
    const int kind = random.nextInt (100);

    if (kind < 30)
        return addNoteOn (midi, position, channel);
    if (kind < 52)
        return addNoteOff (midi, position);
    if (kind < 58)
        return random.nextBool() ? addNoteOn (midi, position, 16) : addNoteOff (midi, position);
    if (kind < 66)
    {
        const int extremes[] = { 0, 8192, 16383 };
        // One pitch wheel value in four is bottom, centre or top.
        const int value = random.nextInt (4) == 0 ? extremes[random.nextInt (3)] : random.nextInt (16384);
        midi.addEvent (juce::MidiMessage::pitchWheel (channel, value), position);
        return 1;
    }
    if (kind < 82)
    {
        // Half of the values are the extremes 0 and 127.
        const int value = random.nextBool() ? (random.nextBool() ? 0 : 127) : random.nextInt (128);
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, pickController(), value), position);
        return 1;
    }
    if (kind < 87)
    {
        for (int i = 0; i < clockRun; ++i)
            midi.addEvent (juce::MidiMessage::midiClock(), position);
        // Each tick counts as an event, so a run adds 24.
        return clockRun;
    }
    if (kind < 90)
    {
        const juce::MidiMessage transport[] = { juce::MidiMessage::midiStart(), juce::MidiMessage::midiStop(),
                                                juce::MidiMessage::midiContinue() };
        midi.addEvent (transport[random.nextInt (3)], position);
        return 1;
    }
    // Without deferred changes, kind 90 falls through to the pressure branch below.
    if (kind < 91 && ! withoutDeferredChanges)
    {
        midi.addEvent (juce::MidiMessage::programChange (channel, random.nextInt (128)), position);
        return 1;
    }
    if (kind < 96)
    {
        if (random.nextBool())
            midi.addEvent (juce::MidiMessage::channelPressureChange (channel, random.nextInt (128)), position);
        else
            midi.addEvent (juce::MidiMessage::aftertouchChange (channel, random.nextInt (128), random.nextInt (128)),
                           position);
        return 1;
    }
    // Kinds 98 and 99 give a broken message only when raw bytes and broken messages are both
    // allowed; otherwise they give a three-byte system exclusive like the rest.
    if (kind < 98 || ! rawBytes || ! brokenMessages)
    {
        const juce::uint8 payload[] = { 0x7d, (juce::uint8) random.nextInt (128), (juce::uint8) random.nextInt (128) };
        midi.addEvent (juce::MidiMessage::createSysExMessage (payload, (int) sizeof (payload)), position);
        return 1;
    }
    return addBrokenMessage (midi, position);
}
