#include "HostedEditorCheck.h"

#include "ScreenWait.h"

namespace
{
const juce::Point<int> windowPosition (40, 40);
}

HostedEditorCheck::HostedEditorCheck (juce::AudioPluginInstance& i, X11Display& d)
    : instance (i), display (d), checks (d)
{
}

bool HostedEditorCheck::open (juce::String& error)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    if (editor == nullptr)
    {
        error = "the plug-in opened no editor";
        return false;
    }
    window = std::make_unique<EditorWindow> (std::move (editor), windowPosition);
    X11Display::ignoreErrors();

    // The pointer rests over the editor, as a user's does. An editor that
    // runs on the host's idle calls (LV2) may otherwise not paint at all
    // until it gets an event.
    ScreenWait::until ([&] { return window->getNativeWindow() != 0; }, 10.0);
    display.movePointer (display.getScreenBounds (window->getNativeWindow()).getCentre());
    return true;
}

void HostedEditorCheck::close()
{
    // The framework's embedding of a plug-in window answers some X events with
    // a deferred call that does not survive the window; those run first.
    ScreenWait::pump (100);
    window.reset();
    ScreenWait::pump (20);
}

bool HostedEditorCheck::run (const EditorCheckSettings& settings, juce::String& error)
{
    if (! open (error))
        return false;

    auto size = checks.pictureAndResize (window->getNativeWindow(), settings,
                                         juce::Colour (EditorWindow::uncoveredColour), error);
    if (size.isEmpty())
        return false;

    for (int i = 1; i <= settings.reopenings; ++i)
    {
        close();
        if (! open (error))
            return false;
        // Every time the editor must take its place in the window; the last
        // time it must also settle at the size it opens with.
        const bool last = i == settings.reopenings;
        const auto nativeWindow = window->getNativeWindow();
        size = last ? checks.waitForSteadySize (nativeWindow, {}, settings.timeoutSeconds)
                    : checks.waitForSize (nativeWindow, settings.timeoutSeconds);
        if (size.isEmpty())
        {
            error = "the editor did not show again after it was closed";
            return false;
        }
    }
    if (settings.reopenings > 0)
        settings.report ("reopened\t" + WindowChecks::describe (size) + "\t" + juce::String (settings.reopenings));

    close();
    return true;
}
