#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A label drawn as a green LCD panel in the dot-matrix face; its text always
// sits at the left, whatever the label's own justification and font.
class KivLcdInfoLabelComponent : public juce::Label
{
public:
    KivLcdInfoLabelComponent();
    ~KivLcdInfoLabelComponent() override;

    void paint (juce::Graphics& g) override;
};
