/*
 * Runs a standalone application as a child process, finds its window through X11Display and hands
 * it to WindowChecks. run starts it, checks its picture and resizing, then closes and restarts it
 * settings.reopenings times, and ends with a close that needs exit code 0. start and close share
 * the process and window members, so each start is paired with a close before the next.
 */
#include "StandaloneEditorCheck.h"

#include "ScreenWait.h"

#include <unistd.h>

StandaloneEditorCheck::StandaloneEditorCheck (const juce::File& a, X11Display& d)
    : application (a), display (d), checks (d)
{
}

bool StandaloneEditorCheck::isApplication (const juce::File& file)
{
    // Rejects shared libraries by their .so extension; any other executable file counts as an
    // application.
    return file.existsAsFile() && ! file.hasFileExtension ("so") &&
           access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
}

bool StandaloneEditorCheck::start (juce::String& error)
{
    // Its output is not needed; unread, it could fill a pipe and stall it.
    if (! process.start (juce::StringArray { application.getFullPathName() }, 0))
    {
        error = "cannot start " + application.getFullPathName();
        return false;
    }
    // The wait ends early when the process exits, so a failed launch shows up at once rather than
    // at the timeout; the largest top-level window is taken as the application's.
    ScreenWait::until ([&] { return (window = display.findLargestTopLevelWindow()) != 0 || ! process.isRunning(); },
                       timeoutSeconds);
    if (window == 0)
    {
        error = "the application showed no window";
        return false;
    }
    return true;
}

bool StandaloneEditorCheck::close (juce::String& error)
{
    display.requestClose (window);
    window = 0;
    if (! process.waitForProcessToFinish ((int) (timeoutSeconds * 1000.0)))
    {
        // A process that outlives the timeout is killed so it does not linger after the check.
        process.kill();
        error = "the application did not end when its window was closed";
        return false;
    }
    if (process.getExitCode() != 0)
    {
        error = "the application ended with code " + juce::String (process.getExitCode());
        return false;
    }
    return true;
}

bool StandaloneEditorCheck::run (const EditorCheckSettings& settings, juce::String& error)
{
    timeoutSeconds = settings.timeoutSeconds;
    if (! start (error))
        return false;

    auto size = checks.pictureAndResize (window, settings, {}, error);
    if (size.isEmpty())
        return false;

    for (int i = 0; i < settings.reopenings; ++i)
    {
        if (! close (error) || ! start (error))
            return false;
        // Each restart's steady size replaces the earlier one, so the report shows the last
        // opening's size.
        size = checks.waitForSteadySize (window, {}, timeoutSeconds);
    }
    if (settings.reopenings > 0)
        settings.report ("reopened\t" + WindowChecks::describe (size) + "\t" + juce::String (settings.reopenings));
    return close (error);
}
