#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the panel's buttons share: a click toggles the state; a momentary
// button instead shows on for a while after every click and then turns off
// again without telling its listeners, so every click reports on.
class MomentaryButton : public juce::Button, public juce::Timer
{
public:
    static constexpr int onTimeMs = 200;

    bool isMomentary() const { return momentary; }

protected:
    explicit MomentaryButton (const juce::String& name);

    void clicked() override;
    void timerCallback() override;

    bool momentary = false;

private:
    double lastClickMs = 0.0;
};
