/*
 * Drives twelve voices of a VoicePool, either as one mono voice with a held-note stack or as a
 * polyphonic set. In poly mode playingVoices lists the voices that may sound, most recently
 * started first; each note-on first drops the silent ones, then chooseVoice picks a voice and puts
 * it at the front. In mono mode only voices[0] plays, and heldNotes keeps the keys newest first.
 */
#include "VoiceAllocator.h"

#include <algorithm>

VoiceAllocator::VoiceAllocator (float sampleRate, EngineParameters* params) : voices (sampleRate, params, false)
{
    setSampleRate (sampleRate);
}

void VoiceAllocator::setSampleRate (float sampleRate)
{
    voices.setSampleRate (sampleRate);
}

void VoiceAllocator::noteOn (int note, float velocity)
{
    // With fewer than two active voices the allocator is mono, and the newest key always takes
    // voices[0].
    if (activeVoiceCount < 2)
    {
        pushHeldNote (note);
        voices[0].noteOn (note, velocity);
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
        Voice& voice = voices[0];
        // Releasing the sounding key falls back to the newest key still held, while releasing any
        // other key leaves the voice as it is; velocity 0 here goes through Voice::noteOn's own
        // rules.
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
    return voices.render (left, right);
}

void VoiceAllocator::reset()
{
    for (int i = 0; i < numVoices; ++i)
        voices[i].reset();
    numPlaying = 0;
    numHeldNotes = 0;
}

void VoiceAllocator::resetFilters()
{
    for (int i = 0; i < numVoices; ++i)
        voices[i].resetFilter();
}

void VoiceAllocator::setSustained (bool on)
{
    for (int i = 0; i < numVoices; ++i)
        voices[i].sustained = on;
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
        playingVoices[numPlaying++] = &voices[0];
        return &voices[0];
    }

    // A repeated note reuses its own voice; failing that, the first silent voice among the active
    // ones; failing that, the oldest voice whose key is up, which may still sound on the pedal;
    // and last of all, the oldest voice.
    for (int i = 0; i < numPlaying; ++i)
        if (playingVoices[i]->note == note)
            return playingVoices[i];

    for (int i = 0; i < std::min (activeVoiceCount, (int) numVoices); ++i)
    {
        if (voices[i].isSilent())
        {
            insertAtFront (&voices[i]);
            return &voices[i];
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
    // When the stack is full, the shift overwrites the oldest entry at the end; duplicates are
    // kept, and removeHeldNote drops the newest copy.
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
