#include "ParameterApplier.h"

#include "ParameterIndex.h"
#include "SynthEngine.h"

#include <cmath>

namespace
{
// b^v through the single-precision exponential and logarithm.
float exponential (float base, float v)
{
    return std::exp (v * std::log (base));
}

// Gains grow exponentially with their value; a stored value far beyond 0..1
// (only a document can hold one) would overflow the sound, so such values act
// as if they were at most one unit outside the range.
float gainValue (float v)
{
    return juce::jlimit (-1.0f, 2.0f, v);
}

// What feeds the ladder filter goes no further than full resonance and a
// full-level input: beyond them the filter can run away within milliseconds.
float ladderValue (float v)
{
    return juce::jlimit (-1.0f, 1.0f, v);
}

// Semitones counted from the middle item on the value's distance from the
// middle, as the engine always has: within a rounding step of a half-way
// value this can differ by one from the item the list shows.
int transposition (float v)
{
    const int positions = parameterPositions (keytranspose);
    const int middle = (positions - 1) / 2;
    return juce::jlimit (-middle, middle, positionForValue (v - 0.5f, positions));
}

// The master high-pass is stable only for coefficients inside (-1, 1).
float stableCoefficient (float c)
{
    return juce::jlimit (-0.9999f, 0.9999f, c);
}
} // namespace

void ParameterApplier::apply (SynthEngine& engine, int n, float v, float arpRate)
{
    auto& params = *engine.params;
    float* P = params.parameters;
    auto& arp = *engine.arpeggiator;

    switch (n)
    {
        case dcolfovalue: params.setDcoLfoValue (v); break;
        case dcopwmvalue: P[n] = v < 0.25f ? std::pow (4.0f * v, 2.0f) * 0.25f : v; break;
        case dcosuboscvolume: P[n] = ladderValue (v); break;
        case dconoisevolume: params.noiseLevel = (exponential (20.0f, ladderValue (v)) - 1.0f) / 19.0f; break;
        case hpfvalue:
            engine.masterHighPass->coefficient =
                stableCoefficient (0.9999f - (exponential (20.0f, v) - 1.0f) / 19.0f * 0.999f * 0.4f);
            break;
        case filterresonance: params.resonance = std::pow (2.0f, ladderValue (v)) - 1.0f; break;
        case filterenvelopevalue: params.setFilterEnvelopeValue (v); break;
        case filtermodulationvalue: params.setFilterModulationValue (v); break;
        case filterkeyboardvalue: P[n] = std::min (1.0f, (std::pow (4.0f, 1.1f * v) - 1.0f) / 3.0f); break;
        case volume: P[n] = (std::pow (20.0f, gainValue (v)) - 1.0f) * 4.0f / 20.0f; break;
        case controlvelocityvolume: P[n] = gainValue (v); break;
        case octavetranspose:
            switch (leverPosition (octavetranspose, v))
            {
                case 0: params.octaveTranspose = -12.0f; break;
                case 1: params.octaveTranspose = 0.0f; break;
                case 2: params.octaveTranspose = 12.0f; break;
                default: break;
            }
            break;
        case adsrattack: params.setAdsrAttack (v); break;
        case adsrdecay: params.adsrDecay = 0.7f * std::pow (v, 5.0f) + 0.3f * std::pow (v, 3.0f); break;
        case adsrsustain:
        {
            const float w = v < 0.2f ? 0.2f * std::pow (5.0f * v, 2.0f) : v;
            params.adsrSustain = 1.0f - (std::pow (1.5f, 1.0f - w) - 1.0f) * 2.0f;
            break;
        }
        case adsrrelease:
            params.adsrRelease = 0.8f * std::pow (v, 5.0f) + 0.2f * std::pow (v, 3.0f);
            P[n] = v;
            break;
        case lforate:
        case lfotriggermode:
            P[n] = v;
            engine.lfoModule->updateRate();
            break;
        case lfodelaytime:
            P[n] = v;
            params.lfoDelay = (exponential (10.0f, v) - 1.0f) / 9.0f;
            break;
        case lfowaveform: engine.lfoModule->waveform = limitedPosition (lfowaveform, v); break;
        case chorus1enable:
        case chorus2enable:
            P[n] = v;
            engine.chorus->chorus1Enabled = P[chorus1enable] > 0.5f;
            engine.chorus->chorus2Enabled = P[chorus2enable] > 0.5f;
            break;
        case arpenabled:
            // Applying "off" while already off silences both pools; switching
            // between the pools by itself resets nothing.
            if (P[arpenabled] < 0.5f && v < 0.5f)
            {
                engine.voiceAllocator->reset();
                arp.reset();
            }
            P[n] = v;
            break;
        case arpsyncenabled:
            P[n] = v;
            engine.setArpRate (arpRate);
            break;
        case arpmode:
        case arprange:
            P[n] = v;
            engine.rebuildArpPattern();
            break;
        case arprate:
            P[n] = v;
            engine.setArpRate (v);
            break;
        case portamentomode:
        case portamentopoly:
            P[n] = v;
            engine.updatePolyphony();
            break;
        case panic:
            engine.voiceAllocator->reset();
            arp.reset();
            break;
        case voicehold:
            P[n] = v;
            arp.setHold (v >= 0.5f);
            break;
        case miditriggerarp16sync:
        case midiclocksync:
            P[n] = v;
            arp.clock.externalTrigger = P[miditriggerarp16sync] > 0.5f || P[midiclocksync] > 0.5f;
            break;
        case hostsync: P[n] = v; break;
        case maxpoly:
            engine.numVoices = limitedPosition (maxpoly, v) + 1;
            engine.updatePolyphony();
            break;
        case keytranspose: params.keyTranspose = transposition (v); break;
        case arpsyncmode:
            switch (selectedPosition (arpsyncmode, v))
            {
                case 0: arp.clock.syncFactor = 1.0; break;
                case 1: arp.clock.syncFactor = (double) (2.0f / 3.0f); break;
                case 2: arp.clock.syncFactor = 0.75; break;
                default: break;
            }
            engine.setArpRate (arpRate);
            break;
        case arpspecialmode: arp.setSpecialMode (v); break;
        case lfoinverted: engine.lfoModule->polarity = v >= 0.5f ? -1.0f : 1.0f; break;
        default:
            // Everything else is read straight from the stored raw value.
            P[n] = v;
            break;
    }
}
