/*
 * Drives one row of knobs through a table of roles. For each knob, the table holds pointers to the
 * record member it shows, the member the readout reports and the setter a move calls. showRecord
 * pushes record values into the knobs. A knob move copies the record, changes the copy through the
 * setter, hands the whole copy to the processor and shows the copy's derived value.
 */
#include "ServiceControlEntry.h"

#include "DisplayValue.h"
#include "KivCore.h"

namespace
{
struct KnobRole
{
    const char* name;
    int x;
    float VoiceTuning::*raw;
    float VoiceTuning::*derived;
    void (VoiceTuning::*set) (float);
    bool isFactor; // shown in per cent; an offset shows as it is
};

// In the order of the knobs, left to right; the readout sits between Tune and Attack.
const KnobRole roles[] = {
    { "Cutoff", 120, &VoiceTuning::cutoff, &VoiceTuning::cutoffOffset, &VoiceTuning::setCutoff, false },
    { "Tune", 170, &VoiceTuning::detune, &VoiceTuning::detuneOffset, &VoiceTuning::setDetune, false },
    { "Attack", 290, &VoiceTuning::attack, &VoiceTuning::attackFactor, &VoiceTuning::setAttack, true },
    { "Decay", 340, &VoiceTuning::decay, &VoiceTuning::decayFactor, &VoiceTuning::setDecay, true },
    { "Rel", 390, &VoiceTuning::release, &VoiceTuning::releaseFactor, &VoiceTuning::setRelease, true },
};
// The table and the Knob enum must stay the same length, since both are indexed by k.
static_assert (std::size (roles) == ServiceControlEntry::numKnobs, "a role for every knob");
} // namespace

ServiceControlEntry::ServiceControlEntry() = default;

ServiceControlEntry::~ServiceControlEntry() = default;

void ServiceControlEntry::setup (int number, KivCore& p)
{
    processor = &p;
    voiceNumber = number;

    // The readout spans x 205 to 285, in the gap between Tune (from 170) and Attack (from 290).
    readout.setBounds (205, 9, 80, 22);
    readout.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (readout);

    for (int k = 0; k < numKnobs; ++k)
    {
        auto& knob = knobs[(size_t) k];
        knob.setup (nullptr, roles[k].name);
        knob.showValueArc = false;
        knob.setBounds (roles[k].x, 1, 60, 54);
        knob.addListener (this);
        knob.bipolar = true;
        // A double-click returns the knob to 0.5, the middle of a bipolar knob.
        knob.setDoubleClickReturnValue (true, 0.5);
        // setSize after setBounds keeps the knob's position but shrinks it to 37 by 37.
        knob.setSize (37, 37);
        addAndMakeVisible (knob);
    }
    repaint();
}

const VoiceTuning& ServiceControlEntry::record() const
{
    // Needs setup first and a voiceNumber of 1 or more; row 1 reads index 0.
    return processor->getVoiceTuningTable()[voiceNumber - 1];
}

void ServiceControlEntry::showRecord()
{
    const auto& tuning = record();
    for (int k = 0; k < numKnobs; ++k)
        knobs[(size_t) k].setValue (DisplayValue::of (tuning.*roles[k].raw, 0.5f), juce::dontSendNotification);
}

juce::String ServiceControlEntry::readoutText (Knob knob, const VoiceTuning& tuning)
{
    const float derived = tuning.*roles[knob].derived;
    if (roles[knob].isFactor)
        return juce::String (derived * 100.0f, 1) + " %";
    return juce::String (derived, 4);
}

void ServiceControlEntry::sliderValueChanged (juce::Slider* slider)
{
    juce::String text;
    for (int k = 0; k < numKnobs; ++k)
    {
        if (slider != &knobs[(size_t) k])
            continue;
        // A copy, put in place whole between two blocks.
        auto tuning = record();
        (tuning.*roles[k].set) ((float) slider->getValue());
        processor->setVoiceTuning (voiceNumber - 1, tuning);
        text = readoutText ((Knob) k, tuning);
    }
    // A slider that is none of this row's knobs leaves text empty, which clears the readout.
    readout.setText (text, juce::dontSendNotification);
}

void ServiceControlEntry::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff565656));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    drawVoiceNumber (g, juce::String (voiceNumber));
}

void ServiceControlEntry::drawVoiceNumber (juce::Graphics& g, const juce::String& number)
{
    g.setColour (juce::Colour (0x7f8c8b32)); // (140, 139, 50) at alpha 0.5
    g.setFont (juce::Font (50.0f, juce::Font::bold));
    // Taller than the row: the row's edge cuts the number's foot.
    g.drawText (number, 10, 0, getWidth(), getHeight(), juce::Justification::left, false);
}
