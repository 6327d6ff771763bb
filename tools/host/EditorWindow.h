#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A host's window around a plug-in's editor: a window of its own on the
// screen that takes the editor's size whenever the editor changes it.
class EditorWindow : public juce::Component
{
public:
    // What the window shows where the editor has not drawn: a colour no
    // editor is expected to use, so a picture tells whether it has.
    static constexpr juce::uint32 uncoveredColour = 0xffff00ff;

    EditorWindow (std::unique_ptr<juce::AudioProcessorEditor> editor, juce::Point<int> position);
    ~EditorWindow() override;

    juce::AudioProcessorEditor& getEditor() { return *editor; }

    // The window's id on the X server, 0 before it is on the screen.
    unsigned long getNativeWindow() const;

    void paint (juce::Graphics& g) override;
    void childBoundsChanged (juce::Component* child) override;

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
