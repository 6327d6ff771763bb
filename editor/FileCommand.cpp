#include "FileCommand.h"

namespace
{
// The framework's message box is as wide as its longest line plus its icon
// and margins, and breaks lines only at spaces, so a long file name would
// run on past the editor and the screen. Lines are broken here instead.
constexpr int iconAndMargins = 80 + 4 * 10;
constexpr int spaceAround = 2 * 12;
constexpr int longestLine = 400;
constexpr juce::juce_wchar noBreakSpace = 0xa0;

// The text in lines no wider than the width, broken at a space where there
// is one, else inside the word. Spaces within a line do not break, so that
// the framework keeps the lines as they are.
juce::String withLineBreaks (const juce::String& text, const juce::Font& font, int width)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (font, text, 0.0f, 0.0f, (float) width, juce::Justification::left);
    juce::StringArray lines { juce::String() };
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph (i);
        if (i > 0 && glyph.getBaselineY() != glyphs.getGlyph (i - 1).getBaselineY())
            lines.add ({});
        if (glyph.getCharacter() != '\n')
            lines.getReference (lines.size() - 1) += juce::String::charToString (glyph.getCharacter());
    }
    for (auto& line : lines)
        line = line.trimEnd().replaceCharacter (' ', noBreakSpace);
    return lines.joinIntoString ("\n");
}
} // namespace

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
    showPrompt (juce::MessageBoxIconType::QuestionIcon,
                "\"" + file.getFileName() + "\" already exists in \"" + file.getParentDirectory().getFileName() +
                    "\". Replace it?",
                { "Replace", "Cancel" },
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
    showPrompt (juce::MessageBoxIconType::WarningIcon,
                "\"" + file.getFileName() + "\" could not be written in \"" + file.getParentDirectory().getFileName() +
                    "\". Any file of that name is unchanged.",
                { "OK" }, [] (int) {});
}

void FileCommand::showPrompt (juce::MessageBoxIconType icon, const juce::String& message,
                              const juce::StringArray& buttons, std::function<void (int)> answered)
{
    // Narrow enough for the box to lie inside the editor it is shown over.
    int lineWidth = longestLine;
    if (promptsOver != nullptr)
        lineWidth = juce::jmin (lineWidth, promptsOver->getWidth() - iconAndMargins - spaceAround);

    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    auto* window = lookAndFeel.createAlertWindow (
        dialog.title, withLineBreaks (message, lookAndFeel.getAlertWindowMessageFont(), lineWidth), buttons[0],
        buttons[1], {}, icon, buttons.size(), promptsOver.getComponent());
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
