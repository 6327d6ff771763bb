/*
 * Keeps the sounding voices packed into the first slots of one lane storage and parks the others
 * by voice index, so that a single renderer, picked by how many voices sound, covers them all.
 * setVoice moves a voice into or out of the slots when its silence changes; render steps the
 * packed voices and reports whether one may have fallen silent, and endSample then parks those.
 * runningEnvelopes tracks parked voices whose envelope still needs one tick per sample.
 */
#include "VoiceBank.h"

#include <initializer_list>

namespace
{
using namespace lanes;

template <typename L>
KIV_LANE bool renderGroup (VoiceBank::Storage& s, const SharedVoiceControls& shared, int numSounding)
{
    store (s.outputs, VoiceLanes<L>::render (s.voices, s.rings, s.scratch, numSounding, shared, s.controls));
    // Any lane with a closed gate may hold a voice that fell silent; endSample checks each voice
    // with isSilent before parking it.
    return anyLane (load<typename L::F> (s.voices.gate.open + 0) == 0.0f);
}

// Each group width as a function of its own, so that each gets registers of
// its own; index 0 renders one voice alone, index k a group of k registers.
#define KIV_RENDERER(name, isa, group)                                                                                 \
    __attribute__ ((target (isa), noinline)) bool name (VoiceBank::Storage& s, const SharedVoiceControls& shared,      \
                                                        int numSounding)                                               \
    {                                                                                                                  \
        return renderGroup<group> (s, shared, numSounding);                                                            \
    }

using Avx512By4 = Group<4, 1>;
using Avx512By8 = Group<8, 1>;
using Avx512By12 = Group<4, 3>;
using Avx512By16 = Group<8, 2>;
using Avx2By4 = Group<4, 1>;
using Avx2By8 = Group<4, 2>;
using Avx2By12 = Group<4, 3>;
using Avx2By16 = Group<4, 4>;
using BaselineBy4 = Group<2, 2>;
using BaselineBy8 = Group<2, 4>;
using BaselineBy12 = Group<2, 6>;
using BaselineBy16 = Group<2, 8>;

#define KIV_AVX512 "avx512f,avx512vl,avx512dq"
KIV_RENDERER (avx512Alone, KIV_AVX512, Scalar)
KIV_RENDERER (avx512By4, KIV_AVX512, Avx512By4)
KIV_RENDERER (avx512By8, KIV_AVX512, Avx512By8)
KIV_RENDERER (avx512By12, KIV_AVX512, Avx512By12)
KIV_RENDERER (avx512By16, KIV_AVX512, Avx512By16)
KIV_RENDERER (avx2Alone, "avx2", Scalar)
KIV_RENDERER (avx2By4, "avx2", Avx2By4)
KIV_RENDERER (avx2By8, "avx2", Avx2By8)
KIV_RENDERER (avx2By12, "avx2", Avx2By12)
KIV_RENDERER (avx2By16, "avx2", Avx2By16)
KIV_RENDERER (baselineAlone, "sse2", Scalar)
KIV_RENDERER (baselineBy4, "sse2", BaselineBy4)
KIV_RENDERER (baselineBy8, "sse2", BaselineBy8)
KIV_RENDERER (baselineBy12, "sse2", BaselineBy12)
KIV_RENDERER (baselineBy16, "sse2", BaselineBy16)
#undef KIV_AVX512
#undef KIV_RENDERER

// The renderer for every number of sounding voices.
struct Renderers
{
    int groupStep;
    VoiceBank::Renderer forGroups[5];
};

const Renderers avx512Renderers { 4, { avx512Alone, avx512By4, avx512By8, avx512By12, avx512By16 } };
const Renderers avx2Renderers { 4, { avx2Alone, avx2By4, avx2By8, avx2By12, avx2By16 } };
const Renderers baselineRenderers { 4, { baselineAlone, baselineBy4, baselineBy8, baselineBy12, baselineBy16 } };
} // namespace

VoiceBank::VoiceBank (int voices, InstructionSet requested)
    : numVoices (voices), pinned (voices == 1), instructions (LaneInstructions::choose (requested))
{
    const Renderers& all = instructions == InstructionSet::avx512 ? avx512Renderers
                           : instructions == InstructionSet::avx2 ? avx2Renderers
                                                                  : baselineRenderers;
    // Each count maps to a group width rounded up to a multiple of groupStep: one voice renders
    // alone, 2 to 4 voices take index 1, and 6 voices take (6 + 3) / 4 = 2, the eight-wide group.
    for (int count = 1; count <= numSlots; ++count)
        renderers[count] = all.forGroups[count == 1 ? 0 : (count + all.groupStep - 1) / all.groupStep];

    for (int& voice : voiceInSlot)
        voice = -1;
    for (int voice = 0; voice < maxVoices; ++voice)
        slotOfVoice[voice] = -1;
    // A one-voice bank keeps voice 0 in slot 0 even while it is silent, so its state never moves
    // between the slots and the parking place.
    if (pinned)
    {
        slotOfVoice[0] = 0;
        voiceInSlot[0] = 0;
    }

    // Each voice starts from the one-voice defaults (generators seeded, and so on).
    for (int voice = 0; voice < maxVoices; ++voice)
    {
        OneVoice fresh;
        storeLanes (fresh, home (voice), indexAtHome (voice));
    }
}

VoiceBank::OneVoice VoiceBank::getVoice (int voice) const
{
    return loadLanes<Scalar> (home (voice), indexAtHome (voice));
}

void VoiceBank::setVoice (int voice, const OneVoice& v)
{
    OneVoice copy = v;
    storeLanes (copy, home (voice), indexAtHome (voice));

    // Sounding follows silence: a voice that became audible joins the slots, one that fell silent
    // is parked, and one that is silent both before and after only has its running-envelope bit
    // updated.
    if (! isSilent (voice) && ! isSounding (voice))
        startSounding (voice);
    else if (isSilent (voice) && isSounding (voice))
        stopSounding (voice);
    else if (! isSounding (voice))
        noteEnvelope (voice);
}

void VoiceBank::startSounding (int voice)
{
    soundingVoices |= 1u << voice;
    // The renderer steps a sounding voice's envelope, so the voice leaves the silent-envelope set.
    runningEnvelopes &= ~(1u << voice);
    if (pinned)
    {
        numSounding = 1;
        return;
    }

    // The new voice takes the first free slot right after the sounding ones, which keeps them
    // packed.
    const int slot = numSounding++;
    copyVoice (storage.voices, slot, storage.parked, voice);
    for (auto* rings : { &storage.rings.pulse, &storage.rings.saw, &storage.rings.sub })
        rings->join (slot, voice);
    slotOfVoice[voice] = slot;
    voiceInSlot[slot] = voice;
}

void VoiceBank::stopSounding (int voice)
{
    soundingVoices &= ~(1u << voice);
    if (pinned)
    {
        numSounding = 0;
        noteEnvelope (voice);
        return;
    }

    const int slot = slotOfVoice[voice];
    // The state is copied out while slotOfVoice still points at the slot; clearing it afterwards
    // makes home return the parked storage.
    copyVoice (storage.parked, voice, storage.voices, slot);
    for (auto* rings : { &storage.rings.pulse, &storage.rings.saw, &storage.rings.sub })
        rings->leave (slot, voice);
    slotOfVoice[voice] = -1;
    voiceInSlot[slot] = -1;

    // The last sounding voice fills the gap.
    const int last = --numSounding;
    // Filling the gap keeps the sounding slots packed. For example, if the slots hold voices 3, 7
    // and 1, stopping voice 3 copies voice 1 into slot 0 along with its output, so getOutput still
    // gives this sample's value, and numSounding becomes 2.
    if (slot != last)
    {
        const int moved = voiceInSlot[last];
        copyVoice (storage.voices, slot, storage.voices, last);
        storage.outputs[slot] = storage.outputs[last];
        for (auto* rings : { &storage.rings.pulse, &storage.rings.saw, &storage.rings.sub })
            rings->move (last, slot);
        slotOfVoice[moved] = slot;
        voiceInSlot[slot] = moved;
        voiceInSlot[last] = -1;
    }
    // A voice parked mid-release goes on being stepped by tickSilentEnvelope.
    noteEnvelope (voice);
}

void VoiceBank::noteEnvelope (int voice)
{
    if (home (voice).envelope.state[indexAtHome (voice)] != Adsr<Scalar>::idle)
        runningEnvelopes |= 1u << voice;
    else
        runningEnvelopes &= ~(1u << voice);
}

void VoiceBank::tickSilentEnvelope (int voice, const VoiceControls<Scalar>& controls, const SharedVoiceControls& shared)
{
    auto& at = home (voice);
    const int i = indexAtHome (voice);
    auto envelope = loadLanes<Scalar> (at.envelope, i);
    OneVoice::tickEnvelope (envelope, at.attackSpread[i], at.decaySpread[i], at.releaseSpread[i], shared, controls);
    storeLanes (envelope, at.envelope, i);
    noteEnvelope (voice);
}

void VoiceBank::endSample()
{
    if (! someFellSilent)
        return;
    someFellSilent = false;
    // Scanning from the last slot down means a gap is filled only from a slot already checked, so
    // every voice is checked exactly once.
    for (int slot = numSounding - 1; slot >= 0; --slot)
    {
        const int voice = voiceInSlot[slot];
        if (isSilent (voice))
            stopSounding (voice);
    }
}
