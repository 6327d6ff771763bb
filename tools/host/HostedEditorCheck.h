#pragma once

#include "EditorCheckSettings.h"
#include "EditorWindow.h"
#include "WindowChecks.h"

// A hosted plug-in's editor, opened through its format's wrapper in a window
// of the host's, as a host shows it: its picture, a resize by its corner,
// then closed and opened again.
class HostedEditorCheck
{
public:
    HostedEditorCheck (juce::AudioPluginInstance& instance, X11Display& display);

    bool run (const EditorCheckSettings& settings, juce::String& error);

private:
    bool open (juce::String& error);
    void close();

    juce::AudioPluginInstance& instance;
    X11Display& display;
    WindowChecks checks;
    std::unique_ptr<EditorWindow> window;
};
