#include "VoiceAllocator.h"

#include <algorithm>

VoiceAllocator::VoiceAllocator (float sampleRate, EngineParameters* params)
{
    for (int i = 0; i < numVoices; ++i)
        voices[i] = std::make_unique<Voice> (sampleRate, params, i, false);
    setSampleRate (sampleRate);
}

void VoiceAllocator::setSampleRate (float sampleRate)
{
    for (auto& v : voices)
        v->setSampleRate (sampleRate);
}

void VoiceAllocator::noteOn (int note, float velocity)
{
    if (activeVoiceCount < 2)
    {
        pushHeldNote (note);
        voices[0]->noteOn (note, velocity);
        return;
    }

    removeSilentVoices();
    chooseVoice (note)->noteOn (note, velocity);
}

void VoiceAllocator::noteOff (int note)
{
    if (activeVoiceCount < 2)
    {
        removeHeldNote (note);
        Voice& voice = *voices[0];
        if (numHeldNotes == 0)
            voice.noteOff();
        else if (heldNotes[0] != voice.note)
            voice.noteOn (heldNotes[0], 0.0f);
        return;
    }

    for (int i = 0; i < numPlaying; ++i)
    {
        if (playingVoices[i]->note == note)
        {
            playingVoices[i]->noteOff();
            return;
        }
    }
}

bool VoiceAllocator::process (float& left, float& right)
{
    bool held = false;
    for (auto& v : voices)
    {
        v->render (left, right);
        held = held || v->isHeld();
    }
    return held;
}

void VoiceAllocator::reset()
{
    for (auto& v : voices)
        v->reset();
    numPlaying = 0;
    numHeldNotes = 0;
}

void VoiceAllocator::resetFilters()
{
    for (auto& v : voices)
        v->resetFilter();
}

void VoiceAllocator::setSustained (bool on)
{
    for (auto& v : voices)
        v->sustained = on;
}

void VoiceAllocator::removeSilentVoices()
{
    int kept = 0;
    for (int i = 0; i < numPlaying; ++i)
        if (! playingVoices[i]->isSilent())
            playingVoices[kept++] = playingVoices[i];
    numPlaying = kept;
}

Voice* VoiceAllocator::chooseVoice (int note)
{
    if (numPlaying == 0)
    {
        playingVoices[numPlaying++] = voices[0].get();
        return voices[0].get();
    }

    for (int i = 0; i < numPlaying; ++i)
        if (playingVoices[i]->note == note)
            return playingVoices[i];

    for (int i = 0; i < std::min (activeVoiceCount, (int) numVoices); ++i)
    {
        if (voices[i]->isSilent())
        {
            insertAtFront (voices[i].get());
            return voices[i].get();
        }
    }

    for (int i = numPlaying - 1; i >= 0; --i)
    {
        if (! playingVoices[i]->keyDown)
        {
            moveToFront (i);
            return playingVoices[0];
        }
    }

    moveToFront (numPlaying - 1);
    return playingVoices[0];
}

void VoiceAllocator::moveToFront (int position)
{
    Voice* voice = playingVoices[position];
    std::move_backward (playingVoices, playingVoices + position, playingVoices + position + 1);
    playingVoices[0] = voice;
}

void VoiceAllocator::insertAtFront (Voice* voice)
{
    // Only called for a silent voice, which removeSilentVoices has just taken
    // off the list, so there is always room.
    std::move_backward (playingVoices, playingVoices + numPlaying, playingVoices + numPlaying + 1);
    playingVoices[0] = voice;
    ++numPlaying;
}

void VoiceAllocator::pushHeldNote (int note)
{
    if (numHeldNotes == heldNotesCapacity)
        --numHeldNotes;
    std::move_backward (heldNotes, heldNotes + numHeldNotes, heldNotes + numHeldNotes + 1);
    heldNotes[0] = note;
    ++numHeldNotes;
}

void VoiceAllocator::removeHeldNote (int note)
{
    auto* end = heldNotes + numHeldNotes;
    auto* found = std::find (heldNotes, end, note);
    if (found == end)
        return;
    std::move (found + 1, end, found);
    --numHeldNotes;
}
