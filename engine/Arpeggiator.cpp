/*
 * Keeps the held keys newest first, builds a step pattern from them and plays it through its own
 * voice pool when the clock asks for a step. A build sorts by the mode, adds octaves by the range
 * and may mirror the result in buildBuffer. The buffer's first heldCount entries stay the keys, so
 * a rebuild under hold reuses them.
 */
#include "Arpeggiator.h"

#include "EngineParameters.h"
#include "LfoModule.h"
#include "ParameterIndex.h"

#include <algorithm>
#include <cmath>

namespace
{
int modeOf (const EngineParameters* params)
{
    return limitedPosition (arpmode, params->parameters[arpmode]);
}

int rangeOf (const EngineParameters* params)
{
    return limitedPosition (arprange, params->parameters[arprange]);
}

enum SpecialMode
{
    normal = 0,
    asPlayed = 1,
    randomOrder = 2,
    upAndDownTwo = 3
};
} // namespace

Arpeggiator::Arpeggiator (float sampleRate, EngineParameters* p, LfoModule* lfo)
    : clock (sampleRate), params (p), lfoModule (lfo), voices (sampleRate, p, true)
{
    setSampleRate (sampleRate);
}

void Arpeggiator::setSampleRate (float sampleRate)
{
    clock.sampleRate = sampleRate;
    voices.setSampleRate (sampleRate);
}

void Arpeggiator::noteOn (int note)
{
    auto* end = heldNotes + numHeldNotes;
    // A key already held, or one past a full list, is not added, but the pattern is still rebuilt.
    if (std::find (heldNotes, end, note) == end && numHeldNotes < (int) std::size (heldNotes))
    {
        std::move_backward (heldNotes, end, end + 1);
        heldNotes[0] = note;
        ++numHeldNotes;
    }
    rebuildFromHeldNotes();
}

void Arpeggiator::noteOff (int note)
{
    auto* end = heldNotes + numHeldNotes;
    auto* found = std::find (heldNotes, end, note);
    if (found != end)
    {
        std::move (found + 1, end, found);
        --numHeldNotes;
    }
    // Under hold the pattern keeps the released keys; the held list still shrinks, so turning hold
    // off later drops them.
    if (! hold)
        rebuildFromHeldNotes();
}

void Arpeggiator::setHold (bool on)
{
    if (on == hold)
        return;
    hold = on;
    if (! hold)
        rebuildFromHeldNotes();
}

void Arpeggiator::setSpecialMode (float v)
{
    specialMode = limitedPosition (arpspecialmode, v);
    rebuildPattern();
}

void Arpeggiator::rebuildPattern()
{
    if (hold)
        rebuildFromLastBuild();
    else
        rebuildFromHeldNotes();
}

void Arpeggiator::rebuildFromHeldNotes()
{
    // Beyond the keys that fit, the oldest are left out.
    heldCount = std::min (numHeldNotes, maxPatternKeys);
    std::copy (heldNotes, heldNotes + heldCount, buildBuffer);
    rebuildFromLastBuild();
}

void Arpeggiator::rebuildFromLastBuild()
{
    const int mode = modeOf (params);
    const int range = rangeOf (params);
    const int n = heldCount;

    sortNotes (n, mode);
    const int k = expandOctaves (n, mode, range);
    const int length = mirrorPattern (k, mode);

    if (length > 0)
        std::copy (buildBuffer, buildBuffer + length, pattern);
    patternLength = length;
}

void Arpeggiator::sortNotes (int n, int mode)
{
    if (specialMode == asPlayed || specialMode == randomOrder)
        return;

    // Mode 0 sorts downward unless the special mode forces upward order.
    const bool ascending = mode == 2 || mode == 1 || specialMode == upAndDownTwo;
    bool swapped = true;
    while (swapped)
    {
        swapped = false;
        for (int i = 0; i + 1 < n; ++i)
        {
            const bool outOfOrder =
                ascending ? buildBuffer[i] > buildBuffer[i + 1] : buildBuffer[i] < buildBuffer[i + 1];
            if (outOfOrder)
            {
                std::swap (buildBuffer[i], buildBuffer[i + 1]);
                swapped = true;
            }
        }
    }
}

int Arpeggiator::expandOctaves (int n, int mode, int range)
{
    const int direction = (mode == 0 && specialMode != upAndDownTwo) ? -1 : 1;
    for (int octave = 1; octave <= range; ++octave)
        for (int i = 0; i < n; ++i)
            buildBuffer[octave * n + i] = buildBuffer[i] + 12 * octave * direction;
    // Example: range 2 over 3 keys fills 9 entries; in mode 0 the copies go down 12 and 24
    // semitones.
    return (range + 1) * n;
}

int Arpeggiator::mirrorPattern (int k, int mode)
{
    if (specialMode == upAndDownTwo && k > 0)
    {
        for (int i = 0; i < k; ++i)
            buildBuffer[k + i] = buildBuffer[k - 1 - i];
        return 2 * k;
    }
    if (mode == 1 && k > 2)
    {
        int length = k;
        // Example: 60 64 67 72 76 79 gets 76 72 67 64 appended, 10 steps, so neither end repeats
        // when the pattern loops.
        for (int i = k - 2; i >= 1; --i)
            buildBuffer[length++] = buildBuffer[i];
        return length;
    }
    return k;
}

bool Arpeggiator::process (float& left, float& right)
{
    if (patternLength == 0)
    {
        voices[currentVoice].noteOff();
        stepIndex = 0;
        // With phase at 1, the first clock check after a new pattern arrives steps at once when
        // free-running.
        clock.phase = 1.0;
    }
    else if (clock.shouldStep())
    {
        step();
    }

    return voices.render (left, right);
}

void Arpeggiator::step()
{
    // A pattern that shrank, or a random pick one past the end, starts again at 0.
    int i = stepIndex < patternLength ? stepIndex : 0;
    stepIndex = i;
    const int note = pattern[i];

    if (specialMode == randomOrder)
    {
        randomSeed *= 16807u;
        // The low 31 bits of the seed, scaled into 0 up to 1, pick a step rounded over
        // 0..patternLength - 1. A pick equal to the current step is moved to the next one, so no
        // step repeats straight away.
        const float x = (float) (std::int32_t) (randomSeed & 0x7fffffffu) * 4.656612873077393e-10f;
        int j = (int) (x * (float) (patternLength - 1) + 0.5f);
        if (j == i)
            j = i + 1;
        stepIndex = j;
    }
    else
    {
        stepIndex = i + 1;
    }

    const int count = juce::jlimit (1, numVoices, voiceCount);
    // With vcamode above 0.5, a new note releases the last voice and moves to the next of count
    // voices; the same note, or vcamode off, retriggers the same voice.
    if (note != lastNote && params->parameters[vcamode] > 0.5f)
    {
        voices[currentVoice].noteOff();
        currentVoice = (currentVoice + 1) % count;
    }

    voices[currentVoice].noteOn (note, triggerVelocity);
    // A set velocity serves one step only.
    triggerVelocity = 1.0f;

    lfoModule->restartDelay();
    lfoModule->retrigger();
    lastNote = note;
}

void Arpeggiator::reset()
{
    patternLength = 0;
    numHeldNotes = 0;
    // The last build's keys go too, or a rebuild while hold is on would bring
    // back a pattern that panic silenced.
    heldCount = 0;
    for (int i = 0; i < numVoices; ++i)
        voices[i].reset();
}

void Arpeggiator::resetFilters()
{
    for (int i = 0; i < numVoices; ++i)
        voices[i].resetFilter();
}
