#pragma once

#include "KivLookAndFeel.h"
#include "KivScalableComponent.h"
#include "WindowEventWaker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class KivCore;
class SettingsStore;

// The editor a host shows for one KivCore: the panel, scaled uniformly by
// dragging the corner, at the scale stored per user; the plug-in's
// look-and-feel; a tooltip window; and a waker for window events the
// framework's loop would leave waiting. It draws nothing itself.
class KivComponent : public juce::AudioProcessorEditor
{
public:
    static constexpr int cornerSize = 16;
    static constexpr int minimumSize = 300;
    static constexpr int maximumSize = 2000;

    explicit KivComponent (KivCore& processor);
    ~KivComponent() override;

    void resized() override;

    // Scales the panel about its origin and popup menus with it.
    void applyScale (double scale);

    // The scale an editor opens at for a stored one: 1 for a value that is no
    // positive number, and one that keeps the editor within the size limits.
    static float openingScale (double storedScale);
    // The size, truncated to whole pixels, that the editor opens at for a side.
    static int openingSize (float scale, int baseSize);

    KivScalableComponent& getPanel() { return panel; }
    KivLookAndFeel& getKivLookAndFeel() { return *lookAndFeel; }
    juce::ResizableCornerComponent& getResizer() { return *resizer; }
    const juce::ComponentBoundsConstrainer& getSizeConstrainer() const { return constrainer; }

private:
    KivScalableComponent panel;
    std::unique_ptr<juce::ResizableCornerComponent> resizer;
    juce::ComponentBoundsConstrainer constrainer;
    std::unique_ptr<KivLookAndFeel> lookAndFeel;
    SettingsStore* settings = nullptr;
    juce::TooltipWindow tooltipWindow;
    WindowEventWaker eventWaker { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KivComponent)
};
