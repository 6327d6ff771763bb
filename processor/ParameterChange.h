#pragma once

// One change carried to the message thread: a learned controller's new
// value or a program change, queued on the audio thread, or a parameter whose
// current value the host is to be told.
struct ParameterChange
{
    int parameterIndex = 0;
    float value = 0.0f;
    bool isProgramChange = false;
    int programNumber = 0;
    bool isAnnouncement = false;
};
