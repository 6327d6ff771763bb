/*
 * Runs one synth instance sample by sample. The voice allocator or, when arpenabled is at least
 * 0.5, the arpeggiator fills the sample; the LFO then steps and hands its values to the shared
 * parameter block; the master high-pass, volume and chorus finish it. Once the allocator's pool
 * falls quiet, a block skips the voices and runs only the LFO and the finishing chain. Notes go to
 * both pools, and a non-finite output resets the voices of both. Host tempo and position feed the
 * arpeggiator clock and the LFO rate.
 */
#include "SynthEngine.h"

#include "MidiOutBuffer.h"

#include <cmath>

namespace
{
float validRate (float rate)
{
    // NaN, infinities, zero and negative rates all fall back to 44100. Both the constructor and
    // setSampleRate pass through here, so every module only sees a positive finite rate.
    return std::isfinite (rate) && rate > 0.0f ? rate : 44100.0f;
}
} // namespace

SynthEngine::SynthEngine (float rate, MidiOutBuffer* midiOut)
{
    rate = validRate (rate);
    masterHighPass = std::make_unique<OnePoleHighPass>();
    masterHighPass->coefficient = 0.9999f;
    // The parameter block is built before every module, since each module is handed its address.
    // The arpeggiator also takes the LFO module, so the LFO module is built before it.
    params = std::make_unique<EngineParameters> (rate, midiOut);
    lfoModule = std::make_unique<LfoModule> (rate, params.get());
    voiceAllocator = std::make_unique<VoiceAllocator> (rate, params.get());
    arpeggiator = std::make_unique<Arpeggiator> (rate, params.get(), lfoModule.get());
    chorus = std::make_unique<Chorus> (rate);
    // This runs only once every module exists, as it passes the rate to all of them.
    setSampleRate (rate);
    numVoices = 6;
    voicesHeld = 0.0f;
}

SynthEngine::~SynthEngine()
{
    lfoModule.reset();
    arpeggiator.reset();
    voiceAllocator.reset();
    chorus.reset();
    masterHighPass.reset();
    // The parameter block goes last, after every module that was given a pointer to it.
    params.reset();
}

void SynthEngine::setSampleRate (float rate)
{
    rate = validRate (rate);
    sampleRate = rate;
    params->cutoffSmoother.setSampleRate (rate);
    lfoModule->setSampleRate (rate);
    voiceAllocator->setSampleRate (rate);
    arpeggiator->setSampleRate (rate);
    chorus->setSampleRate (rate);
}

void SynthEngine::recoverFromNonFiniteState (float& left, float& right)
{
    // The pool not in use is checked as well, so it is already set right before it is switched to.
    for (int i = 0; i < VoiceAllocator::numVoices; ++i)
    {
        voiceAllocator->getVoice (i).recoverIfNotFinite();
        arpeggiator->getVoice (i).recoverIfNotFinite();
    }
    // The chorus is cleared and this sample is output as silence, since the values that reached it
    // were not finite.
    chorus->clear();
    left = 0.0f;
    right = 0.0f;
}

inline void SynthEngine::tickLfo()
{
    lfoModule->updateFade();
    handOnLfo (lfoModule->lfo.tick (lfoModule->waveform));
}

inline void SynthEngine::handOnLfo (float v)
{
    lfoModule->output = v * lfoModule->polarity;
    params->lfoTriangle = (float) lfoModule->lfo.triangleValue;
    params->lfoValue = lfoModule->fade * lfoModule->output;
    // Example: an LFO value of 1 gives 0.42 and one of -1 gives -0.462, so the negative side
    // reaches 10% deeper.
    float filterModulation = params->lfoValue * 0.42f;
    if (filterModulation < 0.0f)
        filterModulation *= 1.1f;
    params->lfoFilterModulation = filterModulation;
}

inline void SynthEngine::finishSample (OnePoleHighPass& highPass, float gain, float& left, float& right)
{
    // The path is mono up to here: the high-passed, scaled sample goes to both channels, and only
    // the chorus gets left and right separately.
    left = highPass.process (left) * gain;
    right = left;
    chorus->process (left, right);

    // Only values far outside their ranges lead here; what no longer holds a
    // number would otherwise keep the sound away for good.
    if (! (std::isfinite (left) && std::isfinite (right)))
    {
        highPass.clear();
        recoverFromNonFiniteState (left, right);
    }
}

void SynthEngine::processSample (float& left, float& right)
{
    // Below 0.5 the allocator renders, otherwise the arpeggiator. Each returns whether it holds a
    // note, which noteOn later reads through voicesHeld.
    const bool held = params->parameters[arpenabled] < 0.5f ? voiceAllocator->process (left, right)
                                                            : arpeggiator->process (left, right);
    voicesHeld = held ? 1.0f : 0.0f;
    // The LFO steps after the voices, so the voices of this sample read the LFO values handed on
    // at the end of the previous sample.
    tickLfo();
    finishSample (*masterHighPass, params->parameters[volume], left, right);
}

void SynthEngine::processBlock (float* left, float* right, int numSamples)
{
    auto* midiOut = params->midiOut;
    for (int i = 0; i < numSamples; ++i)
    {
        // Without the arpeggiator nothing within the block wakes a silent
        // pool, so the rest of the block goes without the voices.
        if (params->parameters[arpenabled] < 0.5f && voiceAllocator->isQuiet())
        {
            // The quiet stretch covers every remaining sample of the block. The MIDI position
            // moves by the same count, so it ends where the per-sample loop would have left it.
            processQuietly (left + i, right + i, numSamples - i, voiceAllocator->isHeld());
            if (midiOut != nullptr)
                midiOut->samplePosition += numSamples - i;
            return;
        }
        processSample (left[i], right[i]);
        if (midiOut != nullptr)
            ++midiOut->samplePosition;
    }
}

void SynthEngine::processQuietly (float* left, float* right, int numSamples, bool held)
{
    // This is set even for an empty stretch, so noteOn still sees the pool's held state.
    voicesHeld = held ? 1.0f : 0.0f;
    if (numSamples <= 0)
        return;

    // Only voices read the LFO, so in a quiet stretch it steps on alone and
    // hands on the values of its last sample.
    lfoModule->updateFade (numSamples);
    // tickLast steps the LFO numSamples times at once and returns only the last value, which is
    // all handOnLfo needs.
    handOnLfo (lfoModule->lfo.tickLast (lfoModule->waveform, numSamples));

    // The high-pass works on a copy that the output cannot overwrite.
    OnePoleHighPass highPass = *masterHighPass;
    const float gain = params->parameters[volume];
    for (int i = 0; i < numSamples; ++i)
        finishSample (highPass, gain, left[i], right[i]);
    *masterHighPass = highPass;
}

void SynthEngine::noteOn (int note, float velocity)
{
    voiceAllocator->noteOn (note, velocity);
    // Both pools get every note, whichever is in use, so each keeps its held notes when arpenabled
    // changes.
    arpeggiator->noteOn (note);

    // The LFO delay starts over only when no note was held at the last rendered sample; retrigger
    // is called on every note.
    if (voicesHeld == 0.0f)
        lfoModule->restartDelay();
    lfoModule->retrigger();
}

void SynthEngine::noteOff (int note)
{
    voiceAllocator->noteOff (note);
    arpeggiator->noteOff (note);
}

void SynthEngine::updatePolyphony()
{
    const float* p = params->parameters;
    // The count is clamped to 1 .. VoiceAllocator::numVoices, so 0 gives one voice and any larger
    // count gives the whole pool.
    const int count = juce::jlimit (1, VoiceAllocator::numVoices, numVoices);
    int allocatorCount = count;
    int arpCount = count;

    // With portamento mode above 0 the arpeggiator plays one voice. The allocator does too, unless
    // portamentopoly is above 0.5.
    if (p[portamentomode] > 0.0f)
    {
        allocatorCount = p[portamentopoly] > 0.5f ? count : 1;
        arpCount = 1;
    }

    // Resetting only on a change keeps sounding notes alive when this runs again with the same
    // counts.
    if (voiceAllocator->activeVoiceCount != allocatorCount)
    {
        voiceAllocator->activeVoiceCount = allocatorCount;
        voiceAllocator->reset();
    }
    arpeggiator->voiceCount = arpCount;
}

void SynthEngine::setArpRate (float value)
{
    auto& clock = arpeggiator->clock;
    // Synced rates follow the host tempo. Free rates follow the curve (20^value - 1) / 19: a value
    // of 0 gives 0, 1 gives 1 and 0.5 gives about 0.18.
    if (params->parameters[arpsyncenabled] > 0.5f)
        clock.setSyncedRate (value, params->bpm);
    else
        clock.setFreeRate ((std::pow (20.0f, value) - 1.0f) / 19.0f);
}

void SynthEngine::setHostPosition (const juce::AudioPlayHead::CurrentPositionInfo& info)
{
    if (params->parameters[arpsyncenabled] > 0.5f)
    {
        auto& clock = arpeggiator->clock;
        // The tempo is rounded through float, matching the precision of params->bpm.
        clock.bpm = (double) (float) info.bpm;

        if (info.isPlaying && info.timeSigNumerator > 0 && info.timeSigDenominator > 0)
        {
            // This gives steps per sample. One beat lasts sampleRate * 60 / bpm samples, so at
            // 48000 Hz and 120 bpm a beat is 24000 samples and the step factors multiply 1/24000.
            clock.increment = 1.0 / ((double) clock.sampleRate * 60.0 / clock.bpm) * clock.stepsPerBeat *
                              clock.multiplier * clock.syncFactor;
            // This is the host position counted in steps; its fraction f becomes the clock phase.
            const double p = clock.multiplier * info.ppqPosition * clock.syncFactor * clock.stepsPerBeat;
            const double f = p - std::floor (p);
            // A clock phase near its end, together with a host fraction in the first half, means
            // the host has passed a step boundary the clock has not reached, so the step is
            // flagged to resync.
            if (clock.phase >= 0.95 && f < 0.5)
                clock.resync = true;
            clock.phase = f;
        }
    }

    // This is checked whether or not the arpeggiator syncs, so a tempo change always updates the
    // LFO rate.
    if ((float) info.bpm != params->bpm)
    {
        params->bpm = (float) info.bpm;
        lfoModule->updateRate();
    }
}

void SynthEngine::rebuildArpPattern()
{
    arpeggiator->rebuildPattern();
}
