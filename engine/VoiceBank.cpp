#include "VoiceBank.h"

#include <utility>

namespace
{
using namespace lanes;

template <typename L>
KIV_LANE void renderGroup (VoiceBank::Storage& s, const SharedVoiceControls& shared, int numSounding)
{
    auto voices = loadLanes<L> (s.voices, 0);
    auto controls = loadLanes<L> (s.controls, 0);
    const auto out = voices.render (shared, controls, { s.pulseRings, s.sawRings, s.subRings }, numSounding);
    storeLanes (voices, s.voices, 0, numSounding);
    store (s.outputs, out);
}

// One voice alone, or the narrowest group that holds every sounding voice:
// the voices of one group overlap their long division chains.
template <typename Narrow, typename Middle, typename Wide>
KIV_LANE void renderSounding (VoiceBank::Storage& s, const SharedVoiceControls& shared, int numSounding)
{
    static_assert (Wide::width == VoiceBank::numSlots);
    if (numSounding == 1)
        renderGroup<Scalar> (s, shared, numSounding);
    else if (numSounding <= Narrow::width)
        renderGroup<Narrow> (s, shared, numSounding);
    else if (numSounding <= Middle::width)
        renderGroup<Middle> (s, shared, numSounding);
    else
        renderGroup<Wide> (s, shared, numSounding);
}

__attribute__ ((target ("avx512f,avx512vl,avx512dq"))) void renderAvx512 (VoiceBank::Storage& s,
                                                                          const SharedVoiceControls& shared,
                                                                          int numSounding)
{
    renderSounding<Group<4, 1>, Group<8, 1>, Group<8, 2>> (s, shared, numSounding);
}

__attribute__ ((target ("avx2"))) void renderAvx2 (VoiceBank::Storage& s, const SharedVoiceControls& shared,
                                                   int numSounding)
{
    renderSounding<Group<4, 1>, Group<4, 2>, Group<4, 4>> (s, shared, numSounding);
}

void renderBaseline (VoiceBank::Storage& s, const SharedVoiceControls& shared, int numSounding)
{
    renderSounding<Group<2, 2>, Group<2, 4>, Group<2, 8>> (s, shared, numSounding);
}
} // namespace

VoiceBank::VoiceBank (int voices, InstructionSet requested)
    : numVoices (voices), instructions (LaneInstructions::choose (requested))
{
    renderer = instructions == InstructionSet::avx512 ? renderAvx512
               : instructions == InstructionSet::avx2 ? renderAvx2
                                                      : renderBaseline;
    for (int slot = 0; slot < numSlots; ++slot)
    {
        voiceInSlot[slot] = slot;
        if (slot < maxVoices)
            slotOfVoice[slot] = slot;
        // Each voice starts from the one-voice defaults (generators seeded, and so on).
        OneVoice fresh;
        storeLanes (fresh, storage.voices, slot, 1);
    }
}

VoiceBank::OneVoice VoiceBank::getVoice (int voice) const
{
    return loadLanes<Scalar> (storage.voices, slotOfVoice[voice]);
}

void VoiceBank::setVoice (int voice, const OneVoice& v)
{
    OneVoice copy = v;
    storeLanes (copy, storage.voices, slotOfVoice[voice], 1);

    // A voice that starts or stops sounding moves to the edge of the sounding slots.
    const int slot = slotOfVoice[voice];
    if (! isSilent (voice) && slot >= numSounding)
        moveToSlot (voice, numSounding++);
    else if (isSilent (voice) && slot < numSounding)
        moveToSlot (voice, --numSounding);
    if (isSilent (voice) && v.envelope.state != Adsr<Scalar>::idle)
        silentEnvelopesRun = true;
}

bool VoiceBank::isSilent (int voice) const
{
    const int slot = slotOfVoice[voice];
    const auto& gate = storage.voices.gate;
    return gate.open[slot] == 0.0f && ! (gate.level[slot] > 0.0f);
}

void VoiceBank::setControls (int voice, VoiceControls<Scalar> controls)
{
    storeLanes (controls, storage.controls, slotOfVoice[voice], 1);
}

void VoiceBank::moveToSlot (int voice, int slot)
{
    const int from = slotOfVoice[voice];
    if (from == slot)
        return;
    const int other = voiceInSlot[slot];
    swapSlots (storage.voices, from, slot);
    std::swap (storage.pulseRings[from], storage.pulseRings[slot]);
    std::swap (storage.sawRings[from], storage.sawRings[slot]);
    std::swap (storage.subRings[from], storage.subRings[slot]);
    voiceInSlot[slot] = voice;
    voiceInSlot[from] = other;
    slotOfVoice[voice] = slot;
    if (other < maxVoices)
        slotOfVoice[other] = from;
}

void VoiceBank::render (const SharedVoiceControls& shared)
{
    if (silentEnvelopesRun)
        tickSilentEnvelopes (shared);

    renderedVoices = 0;
    if (numSounding == 0)
        return;

    renderer (storage, shared, numSounding);

    for (int slot = 0; slot < numSounding; ++slot)
    {
        const int voice = voiceInSlot[slot];
        outputOfVoice[voice] = storage.outputs[slot];
        renderedVoices |= 1u << voice;
    }

    // Voices that fell silent leave the sounding slots.
    for (int slot = numSounding - 1; slot >= 0; --slot)
    {
        const int voice = voiceInSlot[slot];
        if (isSilent (voice))
        {
            moveToSlot (voice, --numSounding);
            if (storage.voices.envelope.state[slotOfVoice[voice]] != Adsr<Scalar>::idle)
                silentEnvelopesRun = true;
        }
    }
}

void VoiceBank::tickSilentEnvelopes (const SharedVoiceControls& shared)
{
    auto& voices = storage.voices;
    bool running = false;
    for (int slot = numSounding; slot < numVoices; ++slot)
    {
        if (voices.envelope.state[slot] == Adsr<Scalar>::idle)
            continue;
        auto envelope = loadLanes<Scalar> (voices.envelope, slot);
        const auto controls = loadLanes<Scalar> (storage.controls, slot);
        OneVoice::tickEnvelope (envelope, voices.attackSpread[slot], voices.decaySpread[slot],
                                voices.releaseSpread[slot], shared, controls);
        storeLanes (envelope, voices.envelope, slot, 1);
        running = running || envelope.state != Adsr<Scalar>::idle;
    }
    silentEnvelopesRun = running;
}

bool VoiceBank::getOutput (int voice, float& output) const
{
    if ((renderedVoices & (1u << voice)) == 0)
        return false;
    output = outputOfVoice[voice];
    return true;
}
