#pragma once

enum class AdsrState
{
    Attack,
    Decay,
    Release,
    Idle
};

// One-pole envelope: the attack heads for 1.4 and ends at 1, the decay heads
// just below the sustain level and stops on it, the release heads just below 0.
class Adsr
{
public:
    explicit Adsr (float sampleRate);

    void setSampleRate (float sampleRate);

    // Back to the attack from the current level.
    void restart() { state = AdsrState::Attack; }

    // attack, decay and release are envelope times, sustain a level 0..1.
    float tick (bool gate, float attack, float decay, float sustain, float release);

    AdsrState state = AdsrState::Attack;
    double level = 0.0;

private:
    float timeScale = 0.0f;
    float lastAttack = -1.0f;
    float lastDecay = -1.0f;
    float lastRelease = -1.0f;
    float attackCoefficient = 0.0f;
    float decayCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
};
