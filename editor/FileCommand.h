#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>

// A command of the preset menu that works on a file the user picks: the
// framework's file chooser, opened asynchronously (plug-ins run no modal
// loops), then the work for the file chosen. The work may ask before it
// replaces a file and tell the user that a file could not be written; the
// command owns those windows and its chooser, so they close with it.
class FileCommand
{
public:
    struct Dialog
    {
        juce::String title;
        juce::File startsAt;
        juce::String pattern;
        int flags = 0; // the framework's file browser flags
    };

    using Work = std::function<void (FileCommand&, const juce::File& chosen)>;

    FileCommand (Dialog dialogToShow, Work workToDo);
    ~FileCommand();

    // Opens the dialog.
    void launch();

    // The work for a file chosen without the dialog; closes it if it is open.
    void run (const juce::File& chosen);

    // For the work: asks whether the file may be replaced and runs replace
    // only when the user agrees. The command is over once answered.
    void askToReplace (const juce::File& file, std::function<void()> replace);

    // For the work: tells the user that the file could not be written.
    void tellNotWritten (const juce::File& file);

    bool isOver() const { return over; }
    // The question or message on screen, if any; its buttons answer with 1 (yes) or 0.
    juce::AlertWindow* getPrompt() const { return prompt.get(); }

    const Dialog dialog;
    // The editor the questions and messages are shown over and made to fit;
    // without one they are centred on the screen.
    juce::Component::SafePointer<juce::Component> promptsOver;
    // Runs once the command is over, also when the dialog was cancelled or
    // the question answered no.
    std::function<void()> onFinished;

private:
    void useFile (const juce::File& chosen);
    // Buttons answer 1 for the first of two, 0 for the last.
    void showPrompt (juce::MessageBoxIconType icon, const juce::String& message, const juce::StringArray& buttons,
                     std::function<void (int)> answered);
    void finish();

    Work work;
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<juce::AlertWindow> prompt;
    bool asking = false;
    bool over = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FileCommand)
    JUCE_DECLARE_NON_COPYABLE (FileCommand)
};
