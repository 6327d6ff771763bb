/*
 * Holds a plug-in editor in a borderless top-level component that owns it, follows the editor's
 * size and paints the marker colour wherever the editor has not drawn.
 */
#include "EditorWindow.h"

EditorWindow::EditorWindow (std::unique_ptr<juce::AudioProcessorEditor> e, juce::Point<int> position)
    : editor (std::move (e))
{
    setOpaque (true);
    addAndMakeVisible (*editor);
    setBounds (editor->getBounds().withPosition (position));
    // Style flags of 0 ask for no title bar or border, so the window's bounds match the editor's.
    addToDesktop (0);
    setVisible (true);
}

EditorWindow::~EditorWindow()
{
    // The plug-in's view goes first, while the window it sits in still exists.
    removeChildComponent (editor.get());
    editor.reset();
}

unsigned long EditorWindow::getNativeWindow() const
{
    auto* peer = getPeer();
    // The peer's handle is converted through a pointer-sized integer; without a peer the result is
    // 0.
    return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

void EditorWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (uncoveredColour));
}

void EditorWindow::childBoundsChanged (juce::Component* child)
{
    // Only the editor's own resizes are followed, so the window grows and shrinks with it.
    if (child == editor.get())
        setSize (editor->getWidth(), editor->getHeight());
}
