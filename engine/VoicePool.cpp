#include "VoicePool.h"

#include "EngineParameters.h"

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
        const SharedVoiceControls shared (*params);
        for (auto& v : voices)
            v->prepareSample (shared);
        bank.render (shared);

        for (int i = 0; i < numVoices; ++i)
        {
            float out;
            if (bank.getOutput (i, out))
            {
                left += out;
                right += out;
            }
        }
        bank.endSample();
    }
    return isHeld();
}

bool VoicePool::isHeld() const
{
    for (const auto& v : voices)
        if (v->isHeld())
            return true;
    return false;
}
