#pragma once

#include "KivButton.h"
#include "ServiceControlEntry.h"

#include <array>

class KivCore;

// "Service Control / Voice Tuning": one row of knobs for each voice-tuning
// record. It lies over the middle of the panel while open and is not modal;
// the panel opens it, "OK" closes it. While open, the processor's parameter
// block says so, and the panel holds its own refresh back.
class ServiceControlDialog : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int maxRows = 12;

    ServiceControlDialog();
    ~ServiceControlDialog() override;

    void setup (juce::Component& panel, KivCore& processor);

    // Shows the dialog over the panel with the records as they are now; again
    // while it is open, it only shows the records again.
    void open();
    // Takes it off the panel; the panel's refresh may run again.
    void close();
    bool isOpen() const;

    // Every shown row's knobs from its record, without notification.
    void updateKnobsFromVoiceTunings();

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;

    // The rows shown: one per record, never more than there are rows.
    int getNumShownRows() const;

    std::array<ServiceControlEntry, maxRows> entries;
    juce::Label infoText;
    KivButton okButton;
    int border = 10;

private:
    void setOpenFlag (bool open);

    juce::Component* panel = nullptr;
    KivCore* processor = nullptr;
};
