#pragma once

#include <cstdint>

// The voice filters of one pool, computed side by side: each voice's four-pole
// ladder at four times the sample rate (zero stuffing), with its two slow
// cutoff drifts, followed by the decimation low-pass. Pools of twelve voices
// run four voices per step; a single voice runs alone. Every voice gets
// exactly the result it would get on its own.
class VcfBank
{
public:
    static constexpr int maxVoices = 12;
    static constexpr float oversampling = 4.0f;

    // The instruction sets the side-by-side code is built for; the best one
    // this processor has is used unless a test asks for another.
    enum class Instructions
    {
        best,
        baseline,
        avx2,
        avx512
    };
    static bool isSupported (Instructions instructions);

    VcfBank (int numVoices, float sampleRate, Instructions instructions = Instructions::best);

    int size() const { return numVoices; }

    // The new rate for one voice; its stages and decimation memories clear,
    // while its previous input and drifts carry on.
    void setSampleRate (int voice, float sampleRate);

    // Starts a voice's ladder stages at the given value and clears its decimator.
    void reset (int voice, double stageValue);

    // Starts a voice whose state is no longer finite afresh, as it was built
    // (its drift generator goes on where it was).
    void recoverIfNotFinite (int voice);

    // One base-rate sample for every voice whose active entry is not 0: filters
    // input with cutoff (panel units, 1/180 per semitone) and resonance 0..1.
    void process (const float* input, const float* cutoff, float resonance, const std::int32_t* active, float* output);

    // One base-rate sample of one voice alone.
    float processVoice (int voice, float input, float cutoff, float resonance);

    struct State
    {
        alignas (32) float sampleRate[maxVoices] {};
        alignas (32) float maxCutoff[maxVoices] {};
        alignas (32) float driftRate1[maxVoices] {};
        alignas (32) float driftRate2[maxVoices] {};
        alignas (32) float driftPhase1[maxVoices] {};
        alignas (32) float driftPhase2[maxVoices] {};
        alignas (32) std::uint32_t noiseSeed[maxVoices] {};
        alignas (32) double previousInput[maxVoices] {};
        alignas (32) double stages[4][maxVoices] {};
        // Per biquad stage: x1, x2, y1, y2.
        alignas (32) float decimator[3][4][maxVoices] {};
    };

private:
    void restart (int voice);

    using GroupKernel = void (*) (State&, int firstVoice, const float*, const float*, float, const std::int32_t*,
                                  float*);

    State state;
    int numVoices;
    GroupKernel groupKernel;
};
