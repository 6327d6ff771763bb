#pragma once

#include "EditorCheckSettings.h"
#include "WindowChecks.h"

// A plug-in's standalone application under the same checks as a hosted
// editor: started, its window's picture taken and its corner dragged, then
// closed as a user closes it, and started again.
class StandaloneEditorCheck
{
public:
    StandaloneEditorCheck (const juce::File& application, X11Display& display);

    // Whether the file is a program of its own rather than a plug-in.
    static bool isApplication (const juce::File& file);

    bool run (const EditorCheckSettings& settings, juce::String& error);

private:
    bool start (juce::String& error);
    bool close (juce::String& error);

    juce::File application;
    X11Display& display;
    WindowChecks checks;
    juce::ChildProcess process;
    X11Display::WindowId window = 0;
    double timeoutSeconds = 60.0;
};
