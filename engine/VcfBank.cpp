/*
 * Computes each voice's ladder low-pass at four times the base rate from struct-of-arrays state,
 * several voices per vector operation. process runs the kernel chosen at construction (AVX-512,
 * AVX2 or plain code) over the largest multiple of four voices. Any leftover voices run one at a
 * time through the same template with a scalar lane type. Each group loads its voices' drifts,
 * seeds, ladder stages and decimation memories, runs four sub-samples, and writes back only the
 * lanes whose active entry is set. restart and setSampleRate clear a voice's filter state, while
 * its drift seed carries on.
 */
#include "VcfBank.h"

#include "FastMathLanes.h"

#include <cmath>

namespace
{
using namespace lanes;

// Cheap saturating gain with a small positive-side asymmetry.
template <typename D> KIV_LANE D saturation (D v)
{
    // The result is a gain, not a signal: 1 at v = 0, falling toward 1/15 as |v| grows. Example: v
    // = 1 is first raised to 1.08 and gives 51.17 / 67.50 = 0.758, while v = -1 gives 51 / 65 =
    // 0.785.
    v = select (v > 0.0, v * 1.08, v);
    const D v2 = v * v;
    return (v2 + 50.0) / (15.0 * v2 + 50.0);
}

struct Biquad
{
    float b0, b1, b2, a1, a2;
};

// These are the decimation filter's three biquad sections, applied in this order. In the
// difference equation below, a1 and a2 are added, not subtracted.
constexpr Biquad decimation[3] = {
    { 0.14321405f, -0.08546087f, 0.14321405f, 1.3251559f, -0.8829918f },
    { 0.14321405f, -0.009697184f, 0.14321405f, 1.3053852f, -0.6577698f },
    { 0.14321405f, 0.20947069f, 0.14321405f, 1.338653f, -0.4805759f },
};

// The next draw of a voice's drift generator, taken only where wrapped.
template <typename F, typename U, typename M> KIV_LANE F drawDriftSpeed (U& seed, M wrapped)
{
    // Every lane computes the next value, but only wrapped lanes keep it as their seed, and the
    // caller's select uses the result only where wrapped. Both drifts share one seed, so a sample
    // in which both wrap advances it twice.
    const U next = seed * 16807u;
    seed = select (wrapped, next, seed);
    return toFloat (asSigned (next & 0x7fffffffu)) * 4.656612873077393e-10f;
}

// Filters one base-rate sample of the voices v .. v + width - 1; only the
// active ones keep their new state.
template <typename L, typename M>
KIV_LANE typename L::F processGroup (VcfBank::State& s, int v, typename L::F in, typename L::F cutoffIn, float r,
                                     M active)
{
    using F = typename L::F;
    using D = typename L::D;
    using U = typename L::U;

    // The mask is widened to the double lanes, for storing the double-precision ladder state.
    const auto activeD = widen (active);

    // Cutoff, drifts and coefficients, once per base sample.
    const F sampleRate = load<F> (s.sampleRate + v);
    const F maxCutoff = load<F> (s.maxCutoff + v);
    F driftRate1 = load<F> (s.driftRate1 + v), driftRate2 = load<F> (s.driftRate2 + v);
    F driftPhase1 = load<F> (s.driftPhase1 + v), driftPhase2 = load<F> (s.driftPhase2 + v);
    U seed = load<U> (s.noiseSeed + v);

    // Converts panel units to Hz: every 12/180 of cutoffIn doubles the frequency, and 440 Hz lands
    // at cutoffIn = 65.8/180. The result is divided by oversampling, so cutoff over sampleRate
    // below is the frequency relative to the four-times rate.
    F cutoff = fastExp2 (((cutoffIn * 180.0f - 8.8f) - 57.0f) / 12.0f) * 440.0f / VcfBank::oversampling;
    cutoff = select (cutoff < 0.0f, F {}, cutoff);
    // maxCutoff comes from the voice's rate: at 48000 Hz it is (24000 - 2000) / 4 = 5500.
    cutoff = select (cutoff > maxCutoff, maxCutoff, cutoff);

    const F c1 = cutoff;
    // The first drift advances at a speed proportional to the cutoff itself and swings it by
    // ±0.08%. On wrapping it keeps its overshoot past 1 and takes a new speed of draw * 0.8 + 0.2.
    driftPhase1 += c1 * 0.4f * driftRate1 / sampleRate;
    cutoff = fastSin ((driftPhase1 * 3.1415927f) * 2.0f) * (c1 * 0.0008f) + c1;
    const auto wrapped1 = driftPhase1 >= 1.0f;
    driftRate1 = select (wrapped1, drawDriftSpeed<F> (seed, wrapped1) * 0.8f + 0.2f, driftRate1);
    driftPhase1 = select (wrapped1, driftPhase1 - 1.0f, driftPhase1);

    const F c2 = cutoff;
    // The second drift works on the already drifted cutoff, swings it by ±0.16%, and redraws its
    // speed as draw * 3.8 + 0.02.
    driftPhase2 += c2 * 0.95f * driftRate2 / sampleRate;
    cutoff = fastSin ((driftPhase2 * 3.1415927f) * 2.0f) * (c2 * 0.0016f) + c2;
    const auto wrapped2 = driftPhase2 >= 1.0f;
    driftRate2 = select (wrapped2, drawDriftSpeed<F> (seed, wrapped2) * 3.8f + 0.02f, driftRate2);
    driftPhase2 = select (wrapped2, driftPhase2 - 1.0f, driftPhase2);

    cutoff = select (cutoff < 0.0f, F {}, cutoff);

    // Example: a cutoff of 5500 at a rate of 48000 gives n = 0.115 and g = tan(0.361), about
    // 0.378.
    D n = toDouble (cutoff) / toDouble (sampleRate);
    n = select (n > 0.99, D {} + 0.99, n);
    D g = toDouble (fastTan (toFloat (n * 3.141592653589793)));
    // fastTan can dip just below zero near 0, which would make the ladder grow.
    g = select (g < 0.0, D {}, g);
    // The feedback k reaches 40/9 at full resonance, and the input gain 1 + 1.7 r reaches 2.7.
    const double k = (double) r * 4.444444444444445;
    const double makeUpGain = 1.0 + 1.7 * (double) r;

    // The ladder at four times the rate: the input, then three zeros.
    D previous = load<D> (s.previousInput + v);
    D s0 = load<D> (s.stages[0] + v), s1 = load<D> (s.stages[1] + v);
    D s2 = load<D> (s.stages[2] + v), s3 = load<D> (s.stages[3] + v);
    // The decimator memories are loaded once into locals and stored only after all four
    // sub-samples.
    F memory[3][4];
    for (int stage = 0; stage < 3; ++stage)
        for (int m = 0; m < 4; ++m)
            memory[stage][m] = load<F> (s.decimator[stage][m] + v);

    const D input = toDouble (in);
    F result {};
    for (int sub = 0; sub < 4; ++sub)
    {
        // Zero stuffing: the input enters only at the first of the four sub-samples.
        const D x = sub == 0 ? input : D {};

        // The input is averaged with the previous sub-sample's input, then the resonance feedback
        // from the last stage is subtracted.
        const D u0 = (x + previous) * 0.5 - k * s3;
        previous = x;

        // Each stage's gain is the saturation of its own input (t0) or of its state, scaled per
        // stage.
        const D t0 = saturation (u0);
        const D t1 = saturation (2.7 * s0);
        const D t2 = saturation (0.3703703703703704 * s1);
        const D t3 = saturation (1.5 * s2);
        const D t4 = saturation (0.6666666666666667 * s3);

        const D a0 = 1.0 / (1.0 + g * t1);
        const D a1 = 1.0 / (1.0 + g * t2);
        const D a2 = 1.0 / (1.0 + g * t3);
        const D a3 = 1.0 / (1.0 + g * t4);

        // The f terms chain the stage gains so the last output y3 can be solved directly from the
        // states, feedback through k included, with no sample of delay in the loop.
        const D f3 = g * t3 * a3;
        const D f2 = g * t2 * a2 * f3;
        const D f1 = g * t1 * a1 * f2;
        const D f0 = g * t0 * a0 * f1;

        const D y3 = (a3 * s3 + f3 * a2 * s2 + f2 * a1 * s1 + f1 * a0 * s0 + f0 * x) / (1.0 + k * f0);
        // With y3 known, the feedback-corrected input xx passes through stages one to three in
        // turn.
        const D xx = t0 * (makeUpGain * x - k * y3);
        const D y0 = t1 * a0 * (s0 + g * xx);
        const D y1 = t2 * a1 * (s1 + g * y0);
        const D y2 = t3 * a2 * (s2 + g * y1);

        // Each state moves by twice g times its stage's input minus its output; for s3 the output
        // term is y3 scaled by t4.
        s0 += 2.0 * g * (xx - y0);
        s1 += 2.0 * g * (y0 - y1);
        s2 += 2.0 * g * (y1 - y2);
        s3 += 2.0 * g * (y2 - t4 * y3);

        // Decimation low-pass: three direct-form-I biquads in float.
        F sample = toFloat (y3);
        // Direct form I, with each stage's memory held as x1, x2, y1, y2 as in State. Every
        // sub-sample passes through all three stages, so the filter runs at the four-times rate,
        // and only the fourth sub-sample's output is returned.
        for (int stage = 0; stage < 3; ++stage)
        {
            const auto& c = decimation[stage];
            auto& m = memory[stage];
            const F y = c.b0 * sample + c.b1 * m[0] + c.b2 * m[1] + c.a1 * m[2] + c.a2 * m[3];
            m[1] = m[0];
            m[0] = sample;
            m[3] = m[2];
            m[2] = y;
            sample = y;
        }
        result = sample;
    }

    // Inactive lanes write back what they loaded, so whatever a shared vector computed for them
    // leaves their state unchanged.
    store (s.driftRate1 + v, select (active, driftRate1, load<F> (s.driftRate1 + v)));
    store (s.driftRate2 + v, select (active, driftRate2, load<F> (s.driftRate2 + v)));
    store (s.driftPhase1 + v, select (active, driftPhase1, load<F> (s.driftPhase1 + v)));
    store (s.driftPhase2 + v, select (active, driftPhase2, load<F> (s.driftPhase2 + v)));
    store (s.noiseSeed + v, select (active, seed, load<U> (s.noiseSeed + v)));
    store (s.previousInput + v, select (activeD, previous, load<D> (s.previousInput + v)));
    store (s.stages[0] + v, select (activeD, s0, load<D> (s.stages[0] + v)));
    store (s.stages[1] + v, select (activeD, s1, load<D> (s.stages[1] + v)));
    store (s.stages[2] + v, select (activeD, s2, load<D> (s.stages[2] + v)));
    store (s.stages[3] + v, select (activeD, s3, load<D> (s.stages[3] + v)));
    for (int stage = 0; stage < 3; ++stage)
        for (int m = 0; m < 4; ++m)
            store (s.decimator[stage][m] + v, select (active, memory[stage][m], load<F> (s.decimator[stage][m] + v)));
    return result;
}

bool anyActive (const std::int32_t* active, int first, int count)
{
    // Reads count entries starting at first and returns true at the first non-zero one.
    for (int i = first; i < first + count; ++i)
        if (active[i] != 0)
            return true;
    return false;
}

template <typename L>
KIV_LANE void processGroup (VcfBank::State& s, int v, const float* in, const float* cut, float r,
                            const std::int32_t* active, float* out)
{
    using F = typename L::F;
    using I = typename L::I;
    // A group with no active voice is skipped whole, leaving its output entries as they were.
    if (anyActive (active, v, L::width))
        store (out + v, processGroup<L> (s, v, load<F> (in + v), load<F> (cut + v), r, load<I> (active + v) != 0));
}

// Eight voices, then groups of four: wide enough that the long division
// chains of several voices overlap.
KIV_LANE void processVoices (VcfBank::State& s, int numVoices, const float* in, const float* cut, float r,
                             const std::int32_t* active, float* out)
{
    // Example: 12 voices run as one group of eight and then one of four, and 4 voices as one group
    // of four. process only passes multiples of four, so no voice is left over here.
    int v = 0;
    for (; v + Vec8::width <= numVoices; v += Vec8::width)
        processGroup<Vec8> (s, v, in, cut, r, active, out);
    for (; v + Vec4::width <= numVoices; v += Vec4::width)
        processGroup<Vec4> (s, v, in, cut, r, active, out);
}

// The same loop compiled for AVX-512, selected in the constructor.
__attribute__ ((target ("avx512f"))) void voicesAvx512 (VcfBank::State& s, int numVoices, const float* in,
                                                        const float* cut, float r, const std::int32_t* active,
                                                        float* out)
{
    processVoices (s, numVoices, in, cut, r, active, out);
}

// The same loop compiled for AVX2.
__attribute__ ((target ("avx2"))) void voicesAvx2 (VcfBank::State& s, int numVoices, const float* in, const float* cut,
                                                   float r, const std::int32_t* active, float* out)
{
    processVoices (s, numVoices, in, cut, r, active, out);
}

// The same loop with the default instruction set.
void voicesBaseline (VcfBank::State& s, int numVoices, const float* in, const float* cut, float r,
                     const std::int32_t* active, float* out)
{
    processVoices (s, numVoices, in, cut, r, active, out);
}
} // namespace

bool VcfBank::isSupported (Instructions instructions)
{
    // Initialises the processor feature data before the queries. Baseline and best always report
    // true.
    __builtin_cpu_init();
    switch (instructions)
    {
        case Instructions::avx512: return __builtin_cpu_supports ("avx512f");
        case Instructions::avx2: return __builtin_cpu_supports ("avx2");
        default: return true;
    }
}

VcfBank::VcfBank (int voices, float sampleRate, Instructions instructions) : numVoices (voices)
{
    // best resolves to the widest set the processor supports, tried from AVX-512 down.
    if (instructions == Instructions::best)
        instructions = isSupported (Instructions::avx512) ? Instructions::avx512
                       : isSupported (Instructions::avx2) ? Instructions::avx2
                                                          : Instructions::baseline;
    // The kernel stays fixed for the bank's lifetime. An explicit request is used as given,
    // without consulting isSupported.
    groupKernel = instructions == Instructions::avx512 ? voicesAvx512
                  : instructions == Instructions::avx2 ? voicesAvx2
                                                       : voicesBaseline;
    for (int v = 0; v < numVoices; ++v)
    {
        // Seeds are set only here, so restart and recovery leave a voice's drift generator going
        // on where it was.
        state.noiseSeed[v] = 1;
        state.sampleRate[v] = sampleRate;
        restart (v);
    }
}

void VcfBank::restart (int voice)
{
    state.driftRate1[voice] = 1.0f;
    state.driftRate2[voice] = 1.0f;
    state.driftPhase1[voice] = 0.0f;
    // The second drift starts a tenth of a cycle on from the first.
    state.driftPhase2[voice] = 0.1f;
    state.previousInput[voice] = 0.0;
    // Re-applying the rate recomputes maxCutoff and clears the stages and the decimator.
    setSampleRate (voice, state.sampleRate[voice]);
}

void VcfBank::recoverIfNotFinite (int voice)
{
    // Every per-voice value the filter updates is tested; sampleRate, maxCutoff and the integer
    // seed are not.
    bool finite = std::isfinite (state.driftRate1[voice]) && std::isfinite (state.driftRate2[voice]) &&
                  std::isfinite (state.driftPhase1[voice]) && std::isfinite (state.driftPhase2[voice]) &&
                  std::isfinite (state.previousInput[voice]);
    for (const auto& stage : state.stages)
        finite = finite && std::isfinite (stage[voice]);
    for (const auto& stage : state.decimator)
        for (const auto& memory : stage)
            finite = finite && std::isfinite (memory[voice]);
    if (! finite)
        restart (voice);
}

void VcfBank::setSampleRate (int voice, float sampleRate)
{
    state.sampleRate[voice] = sampleRate;
    // Example: 44100 Hz gives (22050 - 2000) / 4 = 5012.5, on the same quarter scale as the cutoff
    // in processGroup.
    state.maxCutoff[voice] = (sampleRate * 0.5f - 2000.0f) / oversampling;
    reset (voice, 0.0);
}

void VcfBank::reset (int voice, double stageValue)
{
    for (auto& stage : state.stages)
        stage[voice] = stageValue;
    for (auto& stage : state.decimator)
        for (auto& memory : stage)
            memory[voice] = 0.0f;
}

float VcfBank::processVoice (int voice, float input, float cutoff, float resonance)
{
    // Uses a scalar lane with active true, so the voice's new state is always written back.
    return processGroup<Scalar> (state, voice, input, cutoff, resonance, true);
}

void VcfBank::process (const float* input, const float* cutoff, float resonance, const std::int32_t* active,
                       float* output)
{
    // Voices up to the largest multiple of four go through the vector kernel; for example, six
    // voices run four there and two below.
    const int grouped = numVoices - numVoices % Vec4::width;
    if (grouped > 0)
        groupKernel (state, grouped, input, cutoff, resonance, active, output);
    for (int v = grouped; v < numVoices; ++v)
        if (active[v] != 0)
            output[v] = processVoice (v, input[v], cutoff[v], resonance);
}
