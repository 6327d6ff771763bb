/*
 * Creates numVoices voices that share one bank. For each sample, the bank's busy voices prepare in
 * index order, the bank renders them together, and each sounding voice's output is added to both
 * channels.
 */
#include "VoicePool.h"

#include "EngineParameters.h"

#include <cstdint>

VoicePool::VoicePool (float sampleRate, EngineParameters* p, bool sendsMidi, InstructionSet instructions)
    : params (p), bank (numVoices, instructions)
{
    for (int i = 0; i < numVoices; ++i)
        voices[i] = std::make_unique<Voice> (sampleRate, params, i, sendsMidi, &bank);
}

void VoicePool::setSampleRate (float sampleRate)
{
    for (auto& v : voices)
        v->setSampleRate (sampleRate);
}

bool VoicePool::render (float& left, float& right)
{
    if (bank.hasWork())
    {
        // Only the voices with work, lowest index first: the order of the
        // smoother's steps and of the sum stays that of all twelve.
        const SharedVoiceControls shared (*params);
        // Each pass takes the index of the lowest set bit with __builtin_ctz and clears that bit
        // with busy &= busy - 1. For busy = 0b1010 this prepares voice 1, then voice 3, then
        // stops.
        for (std::uint32_t busy = bank.getBusyVoices(); busy != 0; busy &= busy - 1)
            voices[__builtin_ctz (busy)]->prepareSample (shared);
        bank.render (shared);

        for (std::uint32_t sounding = bank.getSoundingVoices(); sounding != 0; sounding &= sounding - 1)
        {
            float out = 0.0f;
            bank.getOutput (__builtin_ctz (sounding), out);
            left += out;
            right += out;
        }
        bank.endSample();
    }
    // Every voice is asked even when the bank has no work, so a held but silent voice still
    // reports true.
    return isHeld();
}

bool VoicePool::isHeld() const
{
    for (const auto& v : voices)
        if (v->isHeld())
            return true;
    return false;
}
