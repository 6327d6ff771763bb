#include "VoicePool.h"

#include "EngineParameters.h"

VoicePool::VoicePool (float sampleRate, EngineParameters* p, bool sendsMidi)
    : params (p), filters (numVoices, sampleRate)
{
    for (int i = 0; i < numVoices; ++i)
        voices[i] = std::make_unique<Voice> (sampleRate, params, i, sendsMidi, &filters);
}

void VoicePool::setSampleRate (float sampleRate)
{
    for (auto& v : voices)
        v->setSampleRate (sampleRate);
}

bool VoicePool::render (float& left, float& right)
{
    float input[numVoices], cutoff[numVoices], output[numVoices];
    std::int32_t active[numVoices];

    for (int i = 0; i < numVoices; ++i)
        active[i] = voices[i]->renderUpToFilter (input[i], cutoff[i]) ? -1 : 0;

    filters.process (input, cutoff, params->resonance, active, output);

    bool held = false;
    for (int i = 0; i < numVoices; ++i)
    {
        if (active[i] != 0)
            voices[i]->renderFromFilter (output[i], left, right);
        held = held || voices[i]->isHeld();
    }
    return held;
}
