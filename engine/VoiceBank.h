#pragma once

#include "LaneInstructions.h"
#include "VoiceLanes.h"
#include "VoiceTuning.h"

#include <cstdint>

// The state of up to twelve voices, rendered side by side. The sounding
// voices occupy the first slots, so one group of lanes just wide enough for
// them renders them all at once; the lanes beyond hold no voice. A silent
// voice parks its state apart and costs nothing but, while its envelope still
// runs, one envelope step per sample. A bank of one voice keeps it in its slot
// (the plain one-voice form that tests compare the others with). Every voice
// gets exactly the result it would get alone.
class VoiceBank
{
public:
    static constexpr int maxVoices = 12;
    static constexpr int numSlots = 16; // the widest group of lanes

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

    bool isSilent (int voice) const
    {
        const auto& gate = home (voice).gate;
        const int i = indexAtHome (voice);
        return gate.open[i] == 0.0f && ! (gate.level[i] > 0.0f);
    }

    bool isSounding (int voice) const { return (soundingVoices & (1u << voice)) != 0; }

    // One bit per voice, bit i for voice i: the sounding voices, and those
    // that sound or whose silent envelope still runs.
    std::uint32_t getSoundingVoices() const { return soundingVoices; }
    std::uint32_t getBusyVoices() const { return soundingVoices | runningEnvelopes; }

    // True while some voice sounds or a silent voice's envelope still runs.
    bool hasWork() const { return numSounding > 0 || runningEnvelopes != 0; }

    // A sounding voice's controls for the coming sample.
    void setControls (int voice, bool keyDown, bool sustained, const VoiceTuning& tuning, float smoothedCutoff)
    {
        const int slot = slotOfVoice[voice];
        auto& c = storage.controls;
        c.keyDown[slot] = keyDown ? -1 : 0;
        c.sustained[slot] = sustained ? -1 : 0;
        c.smoothedCutoff[slot] = smoothedCutoff;
        c.attackFactor[slot] = tuning.attackFactor;
        c.decayFactor[slot] = tuning.decayFactor;
        c.releaseFactor[slot] = tuning.releaseFactor;
        c.detuneOffset[slot] = tuning.detuneOffset;
        c.cutoffOffset[slot] = tuning.cutoffOffset;
    }

    // A silent voice whose envelope still runs steps it on, once per sample.
    bool envelopeRuns (int voice) const { return (runningEnvelopes & (1u << voice)) != 0; }
    void tickSilentEnvelope (int voice, const VoiceControls<lanes::Scalar>& controls,
                             const SharedVoiceControls& shared);

    // One sample of every sounding voice: render, read each voice's output,
    // then end the sample, which parks the voices that fell silent.
    void render (const SharedVoiceControls& shared)
    {
        if (numSounding > 0)
            someFellSilent = renderers[numSounding](storage, shared, numSounding);
    }

    // A sounding voice's output of this sample (also after the sample ended);
    // false when it is silent.
    bool getOutput (int voice, float& output) const
    {
        if (! isSounding (voice))
            return false;
        output = storage.outputs[slotOfVoice[voice]];
        return true;
    }

    void endSample();

    // What the rendering code works on, and the code for a number of sounding voices.
    struct Storage
    {
        VoiceLanes<lanes::Slots<numSlots>> voices;
        VoiceControls<lanes::Slots<numSlots>> controls;
        DcoRings rings;
        VoiceScratch<numSlots> scratch;
        alignas (64) float outputs[numSlots] {};
        VoiceLanes<lanes::Slots<numSlots>> parked; // by voice
    };

    // Returns true when a sounding voice may have fallen silent.
    using Renderer = bool (*) (Storage&, const SharedVoiceControls&, int numSounding);

private:
    // Where a voice's state is: its slot, or its parking place.
    using Slots = VoiceLanes<lanes::Slots<numSlots>>;
    const Slots& home (int voice) const { return slotOfVoice[voice] >= 0 ? storage.voices : storage.parked; }
    Slots& home (int voice) { return slotOfVoice[voice] >= 0 ? storage.voices : storage.parked; }
    int indexAtHome (int voice) const { return slotOfVoice[voice] >= 0 ? slotOfVoice[voice] : voice; }

    void setVoice (int voice, const OneVoice& v);
    void startSounding (int voice);
    void stopSounding (int voice);
    void noteEnvelope (int voice);

    Storage storage;
    std::uint32_t soundingVoices = 0;
    std::uint32_t runningEnvelopes = 0; // silent voices whose envelope runs
    int slotOfVoice[maxVoices];         // -1 while parked
    int voiceInSlot[numSlots];
    int numVoices;
    bool pinned; // one voice, always in slot 0
    int numSounding = 0;
    bool someFellSilent = false;
    InstructionSet instructions;
    Renderer renderers[numSlots + 1] {};
};
