#pragma once

#include "FileCommand.h"
#include "PresetMenuState.h"
#include "SystemFolderOpener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KivComponent;
class KivCore;
class KivScalableComponent;

// The preset bar's name field: shows the current sound's name and, on every
// press, builds the preset menu afresh from the disk and carries out what is
// chosen in it.
class PresetChooser : public juce::Component
{
public:
    PresetChooser (KivCore& processor, KivScalableComponent& panel, KivComponent& editor);
    ~PresetChooser() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // Carries out one menu result; 0 is a menu closed without a choice.
    void handleMenuResult (int id);

    // Shows the name the processor's sound has now.
    void refreshName();

    const juce::String& getPresetName() const { return presetName; }
    const PresetMenuState& getMenuState() const { return menuState; }
    // The file command whose dialog or question is open, or was open last.
    FileCommand* getCommand() const { return command.get(); }
    const SystemFolderOpener& getFolderOpener() const { return folderOpener; }

    juce::Colour backgroundColour { juce::Colours::black.withAlpha (0.0f) };
    juce::Colour textColour { juce::Colour (150, 150, 150) };

private:
    // A new command replaces one still open, whose dialog then closes.
    void start (std::unique_ptr<FileCommand> newCommand);

    KivScalableComponent* panel;
    KivComponent* editor;
    KivCore* processor;
    juce::String presetName;
    PresetMenuState menuState;
    std::unique_ptr<FileCommand> command;
    SystemFolderOpener folderOpener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetChooser)
};

// Where the menu's result arrives; a chooser deleted meanwhile arrives as null
// and the result is dropped.
void presetMenuFinished (int result, PresetChooser* chooser);
