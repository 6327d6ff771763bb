#pragma once

#include "KivKnobComponent.h"
#include "KivLcdInfoLabelComponent.h"

#include <array>

class KivCore;
struct VoiceTuning;

// One row of the voice-tuning dialog: five knobs over one voice-tuning record
// of the processor and a readout of the value changed last. A knob's move is
// heard at once.
class ServiceControlEntry : public juce::Component, public juce::Slider::Listener
{
public:
    enum Knob
    {
        cutoff,
        tune,
        attack,
        decay,
        release,
        numKnobs
    };

    ServiceControlEntry();
    ~ServiceControlEntry() override;

    // Row number n from 1 edits record n - 1 of the processor's table.
    void setup (int number, KivCore& processor);

    // Sets the knobs from the record without notification, so nothing is
    // written back; a value outside 0..1 shows at the nearer end.
    void showRecord();

    void sliderValueChanged (juce::Slider* slider) override;
    void paint (juce::Graphics& g) override;
    void drawVoiceNumber (juce::Graphics& g, const juce::String& number);

    // The readout's text for a record's derived value of a knob.
    static juce::String readoutText (Knob knob, const VoiceTuning& tuning);

    int voiceNumber = 0;
    std::array<KivKnobComponent, numKnobs> knobs;
    KivLcdInfoLabelComponent readout;

private:
    const VoiceTuning& record() const;

    KivCore* processor = nullptr;
};
