/*
 * Reports a fixed 4/4 position with the set tempo and play state; advance always counts samples
 * but moves the beat position only while playing.
 */
#include "TestTransport.h"

juce::Optional<juce::AudioPlayHead::PositionInfo> TestTransport::getPosition() const
{
    PositionInfo info;
    info.setBpm (bpm);
    info.setIsPlaying (playing);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setPpqPosition (ppq);
    info.setTimeInSamples (samples);
    return info;
}

void TestTransport::advance (int blockSamples, double sampleRate)
{
    samples += blockSamples;
    if (playing)
        ppq += blockSamples / sampleRate * bpm / 60.0;
}
