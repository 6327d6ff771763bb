#pragma once

#include <juce_graphics/juce_graphics.h>

// Where every control of the front panel sits, in the order the panel adds
// them: each lies above those added before it, so where neighbours overlap
// the right-hand one, added later, takes the click. What kind of control a
// parameter gets, its positions and its list items come from the parameter
// table; this holds only what the panel itself decides.
struct PanelLayout
{
    enum class Slot
    {
        parameter,         // the control of one parameter
        voiceTuningButton, // "SC": opens the voice-tuning dialog
        lfoRateReadout,
        masterTuneReadout,
        arpRateReadout
    };

    static constexpr int noCap = -1;

    struct Placement
    {
        Slot slot;
        int parameter; // -1 for the slots that edit none
        juce::Rectangle<int> bounds;
        int capKind = noCap;             // a button drawn as an LED with this cap
        const char* caption = nullptr;   // a button drawn as text
        bool momentary = false;          // a text button that reports on at every click
        bool doubleClickCentres = false; // a fader that a double-click returns to 0.5
    };

    static const juce::Array<Placement>& placements();

    // The placement of a parameter's control; nullptr for a parameter without one.
    static const Placement* find (int parameter);

    // The item ids of a list in the order its menu shows them.
    static juce::Array<int> menuOrder (int parameter);
};
