#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The front panel: 796 by 553 logical pixels that the editor scales as a whole
// with a component transform, so nothing on it is ever laid out again.
class KivScalableComponent : public juce::Component
{
public:
    static constexpr int panelWidth = 796;
    static constexpr int panelHeight = 553;
    static constexpr juce::uint32 backgroundColour = 0xff1c1c1e;

    KivScalableComponent();
    ~KivScalableComponent() override;

    void paint (juce::Graphics& g) override;
};
