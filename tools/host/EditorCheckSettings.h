#pragma once

#include <juce_core/juce_core.h>

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>

// What the editor command does with an editor window.
struct EditorCheckSettings
{
    juce::File picture;                    // the editor as it first shows
    juce::File resizedPicture;             // after the corner drag; none when empty
    std::optional<juce::Point<int>> click; // a point of the window to click before the drag
    juce::File clickedPicture;             // what the window shows after that click
    int cornerDrag = 0;                    // pixels to drag the corner to the right; 0 leaves the size
    int reopenings = 1;                    // times the editor is closed and opened again
    double timeoutSeconds = 60.0;
    std::function<void (const juce::String&)> report; // one result line
};
