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

bool VoicePool::anyHeld() const
{
    for (const auto& v : voices)
        if (v->isHeld())
            return true;
    return false;
}

bool VoicePool::render (float& left, float& right)
{
    if (! bank.hasWork())
        return anyHeld();

    for (auto& v : voices)
        v->prepareSample();
    bank.render (SharedVoiceControls (*params));

    for (int i = 0; i < numVoices; ++i)
    {
        float out;
        if (bank.getOutput (i, out))
        {
            left += out;
            right += out;
        }
    }
    return anyHeld();
}

bool VoicePool::render (float* outputs)
{
    for (int i = 0; i < numVoices; ++i)
        outputs[i] = 0.0f;
    if (bank.hasWork())
    {
        for (auto& v : voices)
            v->prepareSample();
        bank.render (SharedVoiceControls (*params));
        for (int i = 0; i < numVoices; ++i)
            bank.getOutput (i, outputs[i]);
    }
    return anyHeld();
}
