#pragma once

#include "KivComponent.h"
#include "KivCore.h"

#include <gtest/gtest.h>

#include <memory>

// A processor over an empty preset folder of the test's making (so no
// factory bank is written), with an editor made on request and helpers for
// preset files.
class PresetFolderFixture : public ::testing::Test
{
public:
    static juce::File settingsFolder();
    static juce::File presetFolder();

    // A preset file whose sound has the given cutoff, below the preset folder.
    static juce::File writePreset (const juce::String& relativePath, float cutoff = 0.5f);

protected:
    PresetFolderFixture();
    ~PresetFolderFixture() override;

    KivCore& core();
    // The processor's editor, opened once until closed.
    KivComponent& editor();
    void closeEditor() { openEditor.reset(); }

    juce::Array<juce::File> presetList() { return core().findPresetFiles(); }

private:
    std::unique_ptr<KivCore> processor;
    std::unique_ptr<juce::AudioProcessorEditor> openEditor;
};
