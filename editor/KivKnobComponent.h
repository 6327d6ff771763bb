#pragma once

#include "KivInfoTextComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KivInfoLabel;

// A vector-drawn rotary knob with its name under it, an optional track ring
// and value arc, and an optional bipolar reading. Hovering over it reports its
// name and value to its info label, when it has one.
class KivKnobComponent : public juce::Slider, public KivInfoTextComponent
{
public:
    // Where the knob's parts lie; everything follows the width alone.
    struct Geometry
    {
        int cx;
        int cy;
        float ringRadius;
        int shadowRadius;
        int rimRadius;
        int capRadius;
    };

    static Geometry geometryFor (int width);

    // Clockwise from twelve o'clock, from -2.355 at 0 to +2.355 at 1.
    static float angleFor (double value);

    // The pointer from near the centre to the cap's edge at an angle; it runs
    // upward only strictly inside a quarter turn either side of the top.
    static juce::Line<float> pointerFor (const Geometry& geometry, float angle);

    KivKnobComponent();
    ~KivKnobComponent() override;

    void setup (KivInfoLabel* label, const juce::String& name);

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    void showInfo() override;

    KivInfoLabel* infoLabel = nullptr;
    bool bipolar = false;
    bool showValueArc = true;

private:
    void paintArcs (juce::Graphics& g, const Geometry& geometry, float angle) const;
    void paintBody (juce::Graphics& g, const Geometry& geometry) const;
};
