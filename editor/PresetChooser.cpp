/*
 * Shows the current preset's name and runs the preset menu. Each press rebuilds the menu into
 * menuState. The asynchronous result returns through presetMenuFinished to handleMenuResult, which
 * either acts on the processor at once or starts a FileCommand that refreshes the name when it
 * finishes. Preset items are resolved to files through the paths recorded by the most recent
 * build, so a result only has meaning against that build.
 */
#include "PresetChooser.h"

#include "KivComponent.h"
#include "KivCore.h"
#include "PresetFileCommands.h"
#include "PresetMenu.h"
#include "TuningFileReader.h"

#include <cmath>

PresetChooser::PresetChooser (KivCore& processorToUse, KivScalableComponent& panelToUse, KivComponent& editorToUse)
    : panel (&panelToUse), editor (&editorToUse), processor (&processorToUse),
      presetName (processorToUse.getCurrentProgramName())
{
}

PresetChooser::~PresetChooser() = default;

void PresetChooser::mouseDown (const juce::MouseEvent&)
{
    auto menu = buildPresetMenu (menuState, *processor);
    // Menus are windows of their own: as wide as the field looks on the scaled panel.
    const auto scale = std::sqrt (std::abs (panel->getTransform().getDeterminant()));
    const int minimumWidth = (int) (scale * (float) getWidth());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (minimumWidth),
                        juce::ModalCallbackFunction::forComponent (presetMenuFinished, this));
}

void PresetChooser::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    g.setColour (textColour);
    g.drawRect (getLocalBounds(), 1);
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::bold));
    g.drawText (presetName, getLocalBounds(), juce::Justification::centred, false);
}

void PresetChooser::handleMenuResult (int id)
{
    if (id == 0)
        return;

    auto& settings = processor->getSettingsStore();
    // Commands that open a dialog go through start, and their onFinished refreshes the name once
    // they end. The other commands act at once.
    switch (id)
    {
        case savePresetId: start (PresetFileCommands::chooseAndSavePreset (*processor)); break;
        case loadPresetId: start (PresetFileCommands::chooseAndLoadPreset (*processor)); break;
        case saveDefaultPresetId: processor->saveDefaultPreset(); break;
        case showPresetsFolderId: folderOpener.open (PresetFileCommands::getPresetDirectoryFile (*processor)); break;
        case saveBankId: start (PresetFileCommands::chooseAndSaveBank (*processor)); break;
        case movePresetsLocationId: start (PresetFileCommands::choosePresetDirectory (*processor)); break;
        case deleteMidiMappingId: processor->clearMidiMap(); break;
        case disableProgramChangeId:
            // Flips the stored flag. The tick on this item reads the flag back at the next build.
            settings.setMidiProgramChangeDisabled (! settings.isMidiProgramChangeDisabled());
            break;
        case loadTuningFileId: start (TuningFileReader::chooseAndLoadTuningFile (*processor)); break;
        case resetTuningId: TuningFileReader::resetTuning (*processor); break;
        case restoreSizeId:
            // Resets the stored scale and returns the editor to the panel's unscaled size.
            settings.setEditorScale (1.0f);
            editor->setSize (KivScalableComponent::panelWidth, KivScalableComponent::panelHeight);
            break;
        default:
            // Any other id counts as a preset item. An id the last build did not store yields an
            // empty path and is ignored.
            if (const auto path = menuState.getPathForId (id); path.isNotEmpty())
                processor->loadPresetFile (juce::File (path));
            break;
    }
    // Runs after every handled choice, even while a started command is still waiting on its
    // dialog. That command refreshes the name again when it finishes.
    refreshName();
}

void PresetChooser::refreshName()
{
    presetName = processor->getCurrentProgramName();
    repaint();
}

void PresetChooser::start (std::unique_ptr<FileCommand> newCommand)
{
    command = std::move (newCommand);
    // Dialogs and questions are shown over the editor. The finish callback captures this chooser,
    // which owns the command.
    command->promptsOver = editor;
    command->onFinished = [this] { refreshName(); };
    command->launch();
}

void presetMenuFinished (int result, PresetChooser* chooser)
{
    if (chooser != nullptr)
        chooser->handleMenuResult (result);
}
