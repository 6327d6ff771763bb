// MIDI streams the way hosts deliver them: blocks of any size with raw events
// (complete or not, running on or cut short) at any position, parameters
// changed and the transport moved between blocks. Every sample played must be
// a finite number and every event sent must lie inside its block.
//
// Input layout, read front to back (a missing byte reads as 0):
//   header  rate  flags                      rate: index into sampleRates; flags bit 0: offline render
//   then commands, each an opcode byte whose low two bits choose:
//   0 block      size:u16 count:u8 then count events, each position:u16 length:u8 bytes...
//   1 parameter  index:u8 value:u8           index % 64 (56..63 lie outside the table)
//   2 transport  bpm:u8 flags:u8 ppq:u8       see Transport
//   3 message thread: queued changes posted and dispatched
#include "FuzzEnvironment.h"
#include "FuzzInputReader.h"
#include "FuzzedProcessor.h"
#include "ProcessorProbe.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
constexpr double sampleRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 22050.0, 32000.0 };
constexpr int maxBlockSize = FuzzedProcessor::maxBlockSize;
// Keeps an input near 20 ms: enough for clock, channel-16 and host-synced steps.
constexpr int maxSamplesPerInput = 8192;
constexpr int maxEventBytes = 67;

// Values hosts are not meant to send but some do: out of range, huge, not a number.
constexpr float specialValues[] = { -1.0f,
                                    -0.001f,
                                    1.001f,
                                    1.5f,
                                    2.0f,
                                    10.0f,
                                    1.0e6f,
                                    FLT_MAX,
                                    -FLT_MAX,
                                    std::numeric_limits<float>::denorm_min(),
                                    std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity() };

// 0..200 map evenly onto 0..1 (0, 0.5 and 1 exactly); the rest pick a special value.
float parameterValue (std::uint8_t byte)
{
    if (byte <= 200)
        return (float) byte / 200.0f;
    return specialValues[(byte - 201) % std::size (specialValues)];
}

// The host's transport. bpm byte: 0 leaves the tempo out, 1 reports 0, the rest
// 20..273. Flags: bit 0 playing, bit 1 no position at all, bit 2 the position
// jumps to ppq / 4 (a loop), bit 3 no time signature.
struct Transport : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        if (bpm >= 0.0)
            info.setBpm (bpm);
        info.setIsPlaying (playing);
        if (hasTimeSignature)
            info.setTimeSignature (TimeSignature { 4, 4 });
        info.setPpqPosition (ppq);
        info.setTimeInSamples (samples);
        return info;
    }

    void read (FuzzInputReader& input)
    {
        const int bpmByte = input.nextByte();
        const int flags = input.nextByte();
        const int ppqByte = input.nextByte();
        bpm = bpmByte == 0 ? -1.0 : bpmByte == 1 ? 0.0 : 18.0 + bpmByte;
        playing = (flags & 1) != 0;
        hasPosition = (flags & 2) == 0;
        if ((flags & 4) != 0)
            ppq = ppqByte / 4.0;
        hasTimeSignature = (flags & 8) == 0;
    }

    void advance (int numSamples, double sampleRate)
    {
        samples += numSamples;
        if (playing && bpm > 0.0)
            ppq += numSamples / sampleRate * bpm / 60.0;
    }

    double bpm = 120.0;
    bool playing = false;
    bool hasPosition = true;
    bool hasTimeSignature = true;
    double ppq = 0.0;
    juce::int64 samples = 0;
};

void readEvents (FuzzInputReader& input, int blockSize, juce::MidiBuffer& midi)
{
    const int count = input.nextByte() % 64;
    for (int i = 0; i < count && ! input.isExhausted(); ++i)
    {
        // Mostly inside the block; a few past its end, as careless hosts send them.
        const int position = input.nextUint16() % (blockSize + 8);
        const int lengthByte = input.nextByte();
        const int length = lengthByte < 0xc0 ? 1 + lengthByte % 3 : 4 + (lengthByte & 0x3f);
        std::uint8_t bytes[maxEventBytes];
        const auto read = input.nextBytes (bytes, (std::size_t) length);
        if (read > 0)
            midi.addEvent (bytes, (int) read, position);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::initialise();
    // Made now: the first processor exports the factory presets that program changes load.
    FuzzedProcessor::startInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzInputReader input (data, size);
    const double sampleRate = sampleRates[input.nextByte() % std::size (sampleRates)];
    const int flags = input.nextByte();

    Transport transport;
    auto& core = FuzzedProcessor::startInput (sampleRate);
    core.setNonRealtime ((flags & 1) != 0);
    core.setPlayHead (&transport);

    juce::AudioBuffer<float> buffer (2, maxBlockSize);
    int samplesLeft = maxSamplesPerInput;

    while (! input.isExhausted())
    {
        const int opcode = input.nextByte();
        switch (opcode & 3)
        {
            case 0:
            {
                const int blockSize = std::min (input.nextUint16() % (maxBlockSize + 1), samplesLeft);
                juce::MidiBuffer midi;
                readEvents (input, blockSize, midi);

                // Whatever sits on the input bus must not matter.
                buffer.setSize (2, blockSize, false, false, true);
                for (int channel = 0; channel < 2; ++channel)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.25f, blockSize);

                core.processBlock (buffer, midi);
                ProcessorProbe::requireFinite (buffer);
                ProcessorProbe::requireEventsInside (midi, blockSize);

                transport.advance (blockSize, sampleRate);
                samplesLeft -= blockSize;
                break;
            }
            case 1:
            {
                const int index = input.nextByte() % 64;
                core.setParameter (index, parameterValue (input.nextByte()));
                break;
            }
            case 2: transport.read (input); break;
            default:
                core.getNotifier().flushPendingMessages();
                FuzzEnvironment::dispatchPendingMessages();
                break;
        }
    }

    FuzzedProcessor::finishInput();
    return 0;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
