#include "FileCommand.h"

FileCommand::FileCommand (Dialog dialogToShow, Work workToDo)
    : dialog (std::move (dialogToShow)), work (std::move (workToDo))
{
}

// The chooser and a window still open go with the command; their callbacks
// find it gone and do nothing.
FileCommand::~FileCommand() = default;

void FileCommand::launch()
{
    chooser = std::make_unique<juce::FileChooser> (dialog.title, dialog.startsAt, dialog.pattern);
    chooser->launchAsync (dialog.flags,
                          [self = juce::WeakReference<FileCommand> (this)] (const juce::FileChooser& closed)
                          {
                              if (self == nullptr)
                                  return;
                              const auto chosen = closed.getResult();
                              if (chosen == juce::File())
                                  self->finish();
                              else
                                  self->useFile (chosen);
                          });
}

void FileCommand::run (const juce::File& chosen)
{
    chooser.reset();
    useFile (chosen);
}

void FileCommand::useFile (const juce::File& chosen)
{
    work (*this, chosen);
    if (! asking)
        finish();
}

void FileCommand::askToReplace (const juce::File& file, std::function<void()> replace)
{
    asking = true;
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    showPrompt (lookAndFeel.createAlertWindow (dialog.title,
                                               "\"" + file.getFileName() + "\" already exists in \"" +
                                                   file.getParentDirectory().getFileName() + "\". Replace it?",
                                               "Replace", "Cancel", {}, juce::MessageBoxIconType::QuestionIcon, 2,
                                               nullptr),
                [this, replace = std::move (replace)] (int answer)
                {
                    asking = false;
                    if (answer == 1)
                        replace();
                    finish();
                });
}

void FileCommand::tellNotWritten (const juce::File& file)
{
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    showPrompt (lookAndFeel.createAlertWindow (dialog.title,
                                               "\"" + file.getFullPathName() +
                                                   "\" could not be written. Any file of that name is unchanged.",
                                               "OK", {}, {}, juce::MessageBoxIconType::WarningIcon, 1, nullptr),
                [] (int) {});
}

void FileCommand::showPrompt (juce::AlertWindow* window, std::function<void (int)> answered)
{
    prompt.reset (window);
    prompt->enterModalState (
        true,
        juce::ModalCallbackFunction::create (
            [self = juce::WeakReference<FileCommand> (this), window, answered = std::move (answered)] (int answer)
            {
                if (self == nullptr)
                    return;
                if (self->prompt.get() == window)
                    self->prompt.reset();
                answered (answer);
            }),
        false);
}

void FileCommand::finish()
{
    over = true;
    if (auto finished = std::exchange (onFinished, nullptr))
        finished();
}
