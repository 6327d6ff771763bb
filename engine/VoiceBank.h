#pragma once

#include "LaneInstructions.h"
#include "VoiceLanes.h"

#include <cstdint>

// The state of up to twelve voices, rendered side by side. The sounding
// voices always occupy the first slots, so one group of lanes just wide enough
// for them renders them all at once and silent voices cost nothing; a voice
// that starts or stops sounding changes slots with another, taking everything
// it holds along. Every voice gets exactly the result it would get alone.
class VoiceBank
{
public:
    static constexpr int maxVoices = 12;
    static constexpr int numSlots = 16; // the widest group of lanes

    using Slots = lanes::Slots<numSlots>;
    using OneVoice = VoiceLanes<lanes::Scalar>;

    VoiceBank (int numVoices, InstructionSet instructions = InstructionSet::best);

    int size() const { return numVoices; }
    InstructionSet getInstructionSet() const { return instructions; }

    // A copy of one voice's state.
    OneVoice getVoice (int voice) const;

    // Changes one voice's state through a copy of it: change receives a
    // OneVoice& and may alter anything in it.
    template <typename Change> void changeVoice (int voice, Change change)
    {
        OneVoice v = getVoice (voice);
        change (v);
        setVoice (voice, v);
    }

    bool isSilent (int voice) const;
    bool isSounding (int voice) const { return slotOfVoice[voice] < numSounding; }

    // True while some voice sounds or a silent voice's envelope still runs.
    bool hasWork() const { return numSounding > 0 || silentEnvelopesRun; }

    // A voice's controls for the coming sample.
    void setControls (int voice, VoiceControls<lanes::Scalar> controls);

    // One sample of every voice: sounding voices are rendered, the envelopes
    // of silent ones step on.
    void render (const SharedVoiceControls& shared);

    // The last sample's output of a voice; false when it was silent.
    bool getOutput (int voice, float& output) const;

    // The storage the rendering code works on.
    struct Storage
    {
        VoiceLanes<Slots> voices;
        VoiceControls<Slots> controls;
        BlepRing pulseRings[numSlots];
        BlepRing sawRings[numSlots];
        BlepRing subRings[numSlots];
        alignas (64) float outputs[numSlots] {};
    };

private:
    void setVoice (int voice, const OneVoice& v);
    void moveToSlot (int voice, int slot);
    void tickSilentEnvelopes (const SharedVoiceControls& shared);

    using Renderer = void (*) (Storage&, const SharedVoiceControls&, int numSounding);

    Storage storage;
    float outputOfVoice[maxVoices] {};
    std::uint32_t renderedVoices = 0;
    int slotOfVoice[maxVoices];
    int voiceInSlot[numSlots];
    int numVoices;
    int numSounding = 0;
    bool silentEnvelopesRun = false;
    InstructionSet instructions;
    Renderer renderer;
};
