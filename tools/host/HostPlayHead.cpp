/*
 * Reports a fixed-tempo 4/4 transport position derived from the current sample position, always
 * playing and never looping.
 */
#include "HostPlayHead.h"

#include <cmath>

HostPlayHead::HostPlayHead (double rate, double tempo) : sampleRate (rate), bpm (tempo) {}

juce::Optional<juce::AudioPlayHead::PositionInfo> HostPlayHead::getPosition() const
{
    constexpr int beatsPerBar = 4;
    const double seconds = (double) samplePosition / sampleRate;
    const double ppq = seconds * bpm / 60.0;
    // At 48000 Hz and 120 bpm, sample 120000 is 2.5 s and ppq 5, so bar 1, whose start is ppq 4.
    const auto bar = (juce::int64) std::floor (ppq / beatsPerBar);

    PositionInfo info;
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { beatsPerBar, 4 });
    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (ppq);
    info.setPpqPositionOfLastBarStart ((double) (bar * beatsPerBar));
    info.setBarCount (bar);
    info.setIsPlaying (true);
    info.setIsRecording (false);
    info.setIsLooping (false);
    return info;
}
