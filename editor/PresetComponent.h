#pragma once

#include "KivArrowButton.h"
#include "PresetChooser.h"

#include <memory>

// The preset bar at the top of the panel: the current sound's name, which
// opens the preset menu, between arrows that step to the previous and the
// next preset of the preset folder.
class PresetComponent : public juce::Component, public juce::Button::Listener
{
public:
    PresetComponent();
    ~PresetComponent() override;

    void setup (KivCore& processor, KivScalableComponent& panel, KivComponent& editor);

    // Places the bar in its parent and lays out the arrows and the name field,
    // which overlaps each arrow by a pixel.
    void setBarBounds (int x, int y, int width, int height);

    void buttonClicked (juce::Button* button) override;

    PresetChooser& getChooser() { return *chooser; }
    KivArrowButton& getPreviousButton() { return previousButton; }
    KivArrowButton& getNextButton() { return nextButton; }

private:
    KivCore* processor = nullptr;
    std::unique_ptr<PresetChooser> chooser;
    KivArrowButton previousButton;
    KivArrowButton nextButton;
    int arrowWidth = 20;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComponent)
};
