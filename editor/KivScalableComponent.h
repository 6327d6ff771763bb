#pragma once

#include "KivButton.h"
#include "PanelArtwork.h"
#include "PanelLayout.h"
#include "ParameterIndex.h"
#include "PresetComponent.h"
#include "ServiceControlDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <bitset>
#include <memory>
#include <vector>

class KivComponent;
class KivCore;

// The front panel: 796 by 553 logical pixels that the editor scales as a whole
// with a component transform, so nothing on it is ever laid out again. A
// control for every parameter the user edits writes to the processor, and a
// 200 ms timer sets them all again after the processor has broadcast a change.
class KivScalableComponent : public juce::Component,
                             public juce::ChangeListener,
                             public juce::Slider::Listener,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener,
                             public juce::Timer
{
public:
    static constexpr int panelWidth = 796;
    static constexpr int panelHeight = 553;
    static constexpr juce::uint32 backgroundColour = PanelArtwork::backgroundColour;
    static constexpr int refreshIntervalMs = 200;

    KivScalableComponent();
    ~KivScalableComponent() override;

    // Builds every control and the preset bar and starts following the
    // processor. The editor calls it once, with the panel at its full size.
    void setup (KivCore& processor, KivComponent& editor);

    void paint (juce::Graphics& g) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void timerCallback() override;

    // Sets every control but "KEEP", "MIDI LEARN" and "PANIC" from the
    // processor, without notification, and the preset name and the readouts
    // with them.
    void updateControlsFromProcessor();
    // Refreshes the readouts that belong to the control that changed.
    void updateReadoutLabels (juce::Component* changed);

    // The control of a parameter; nullptr for one without.
    juce::Component* getControl (int parameter) const;

    bool isRefreshPending() const { return refreshPending; }

    ServiceControlDialog serviceControlDialog;
    KivButton serviceControlButton;
    juce::Label masterTuneLabel, lfoRateLabel, arpRateLabel;
    PresetComponent presetBar;

private:
    void addControl (const PanelLayout::Placement& placement);
    std::unique_ptr<juce::Component> makeControl (const PanelLayout::Placement& placement);
    void showValue (int parameter, float value);

    std::vector<std::unique_ptr<juce::Component>> controls;
    std::vector<juce::Component*> controlForParameter;
    // Drags under way, so that closing the panel mid-drag still ends their gestures.
    std::bitset<numParameters> openGestures;
    bool refreshPending = false;
    KivCore* processor = nullptr;

    JUCE_DECLARE_NON_COPYABLE (KivScalableComponent)
};
