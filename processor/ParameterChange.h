#pragma once

// One MIDI-driven change queued on the audio thread for the message thread:
// a learned controller's new value, or a program change.
struct ParameterChange
{
    int parameterIndex = 0;
    float value = 0.0f;
    bool isProgramChange = false;
    int programNumber = 0;
};
