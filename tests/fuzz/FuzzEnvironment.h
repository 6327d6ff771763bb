#pragma once

#include <juce_events/juce_events.h>

// What every fuzz target sets up once per process, before its first input:
// HOME pointed at a fresh temporary folder (a processor writes its settings
// and preset folder under it) and JUCE initialised, which makes the calling
// thread the message thread.
class FuzzEnvironment
{
public:
    // Safe to call more than once; only the first call does anything.
    static void initialise();

    // The temporary folder HOME points at; removed when the process exits.
    static juce::File getHome();

    // Runs everything queued for the message thread, as a host's message loop
    // would between audio blocks.
    static void dispatchPendingMessages();
};
