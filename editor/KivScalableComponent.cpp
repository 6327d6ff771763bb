/*
 * Builds the front panel's controls from the layout's placements and keeps them in step with the
 * processor in both directions. Edits from sliders, buttons and combo boxes go straight to the
 * processor, with drags bracketed by host gestures. Processor change broadcasts only mark a
 * refresh as pending, and the timer later copies every value under the callback lock and sets the
 * controls without notification. The service-control dialog holds back that refresh while it is
 * open. The readout labels follow the controls that feed them.
 */
#include "KivScalableComponent.h"

#include "DisplayValue.h"
#include "FilmStripKnob.h"
#include "ImageSlider.h"
#include "ImageToggleButton.h"
#include "KivComboBox.h"
#include "KivCore.h"
#include "ParameterBinding.h"
#include "ParameterTable.h"

// Silences deprecation warnings for everything up to the matching end at the bottom of the file.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
using Slot = PanelLayout::Slot;

// These show only what their own clicks did: the refresh leaves them alone,
// so they are off whenever the panel opens.
bool showsOnlyItsClicks (int parameter)
{
    // The refresh in updateControlsFromProcessor skips these three, so their values are never read
    // back into the panel.
    return parameter == arpsettingslock || parameter == midilearn || parameter == panic;
}

// Example: a value of exactly 0.5 lights the LFO polarity button but leaves every other button
// dark.
bool isLit (int parameter, float value)
{
    // The LFO's polarity counts as inverted from exactly half-way.
    return parameter == lfoinverted ? value >= 0.5f : value > 0.5f;
}

// Applied to the three readout labels only; "-" stays until the first refresh writes real text.
void setUpReadout (juce::Label& readout)
{
    // The readouts are display-only, so they are never editable.
    readout.setJustificationType (juce::Justification::centred);
    readout.setColour (juce::Label::outlineColourId, juce::Colour (0x99a0a0a0));
    readout.setEditable (false);
    readout.setText ("-", juce::dontSendNotification);
}
} // namespace

KivScalableComponent::KivScalableComponent()
{
    // The panel promises to cover all of its pixels, which PanelArtwork::paint keeps by filling
    // the whole area first.
    setOpaque (true);
}

KivScalableComponent::~KivScalableComponent()
{
    // Closing the dialog and stopping the timer come first, so no tick or dialog update runs while
    // the panel is being torn down.
    if (serviceControlDialog.isOpen())
        serviceControlDialog.close();
    stopTimer();
    // If setup never ran, there is no listener to remove and no gesture to end.
    if (processor == nullptr)
        return;
    processor->removeChangeListener (this);

    // A drag the closing cut short still ends its gesture for the host.
    for (int parameter = 0; parameter < numParameters; ++parameter)
        if (openGestures[(size_t) parameter])
            processor->endParameterChangeGesture (parameter);
}

void KivScalableComponent::setup (KivCore& p, KivComponent& editor)
{
    // The processor must be set before anything below it runs, because the controls, the refresh
    // and the timer all use it.
    processor = &p;
    serviceControlDialog.setup (*this, p);

    // Sized to every parameter index so that getControl can look up any in-range parameter;
    // entries stay nullptr for parameters with no control.
    controlForParameter.assign (numParameters, nullptr);
    for (const auto& placement : PanelLayout::placements())
        addControl (placement);

    // Above every control.
    presetBar.setup (p, *this, editor);
    // Centred across the panel: 796 / 2 - 150 = 248, so the bar spans x 248 to 548.
    presetBar.setBarBounds (panelWidth / 2 - 150, 10, 300, 22);
    addAndMakeVisible (presetBar);

    // Shows the current values at once, before the listener and the timer take over.
    updateControlsFromProcessor();
    p.addChangeListener (this);
    // The first tick refreshes once more.
    refreshPending = true;
    startTimer (refreshIntervalMs);
}

void KivScalableComponent::addControl (const PanelLayout::Placement& placement)
{
    // Only parameter slots create a new component. The other slots reuse the panel's own button
    // and labels, which are members and so are not owned by controls.
    juce::Component* control = nullptr;
    switch (placement.slot)
    {
        case Slot::parameter:
            controls.push_back (makeControl (placement));
            control = controls.back().get();
            controlForParameter[(size_t) placement.parameter] = control;
            break;
        case Slot::voiceTuningButton:
            // The service-control button is set up with parameter -1, so buttonClicked writes
            // nothing for it and only opens the dialog.
            serviceControlButton.setup (placement.caption, -1, placement.momentary);
            serviceControlButton.addListener (this);
            control = &serviceControlButton;
            break;
        case Slot::lfoRateReadout: control = &lfoRateLabel; break;
        case Slot::masterTuneReadout: control = &masterTuneLabel; break;
        case Slot::arpRateReadout: control = &arpRateLabel; break;
    }
    // Only the readout slots give a Label here.
    if (auto* readout = dynamic_cast<juce::Label*> (control))
        setUpReadout (*readout);

    control->setBounds (placement.bounds);
    addAndMakeVisible (control);
}

std::unique_ptr<juce::Component> KivScalableComponent::makeControl (const PanelLayout::Placement& placement)
{
    // The parameter's kind picks the control: a fader, a multi-position lever, a list, or, below
    // the switch, a button.
    const int parameter = placement.parameter;
    const auto& info = ParameterTable::get (parameter);
    switch (info.kind)
    {
        case ParameterKind::continuous:
        {
            auto fader = std::make_unique<ImageSlider>();
            fader->setup (parameter);
            // With this flag, a double-click sends the fader back to its centre at 0.5.
            if (placement.doubleClickCentres)
                fader->setDoubleClickReturnValue (true, 0.5);
            fader->addListener (this);
            return fader;
        }
        case ParameterKind::lever:
        {
            auto lever = std::make_unique<FilmStripKnob>();
            lever->setup (info.positions, parameter);
            lever->addListener (this);
            return lever;
        }
        case ParameterKind::list:
        {
            auto box = std::make_unique<KivComboBox>();
            box->setup (parameter);
            // Items are added in the layout's menu order, each under its own id, so the selected
            // id maps back to a value.
            for (const int id : PanelLayout::menuOrder (parameter))
                box->addItem (ParameterTable::itemText (parameter, id), id);
            box->addListener (this);
            return box;
        }
        case ParameterKind::button: break;
    }

    // A button with a cap becomes an LED toggle; a button without one becomes a plain captioned
    // button.
    if (placement.capKind != PanelLayout::noCap)
    {
        auto led = std::make_unique<ImageToggleButton>();
        led->setup (placement.capKind, parameter);
        led->addListener (this);
        return led;
    }
    auto button = std::make_unique<KivButton>();
    button->setup (placement.caption, parameter, placement.momentary);
    button->addListener (this);
    return button;
}

juce::Component* KivScalableComponent::getControl (int parameter) const
{
    // Negative or too-large indices give nullptr instead of indexing outside the vector.
    return juce::isPositiveAndBelow (parameter, (int) controlForParameter.size())
               ? controlForParameter[(size_t) parameter]
               : nullptr;
}

void KivScalableComponent::paint (juce::Graphics& g)
{
    PanelArtwork::paint (g, getWidth());
}

//==============================================================================
void KivScalableComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // May arrive often; the work is left to the next timer tick.
    refreshPending = true;
}

void KivScalableComponent::timerCallback()
{
    // While the dialog is open, every tick copies the voice tunings into its knobs.
    const bool dialogOpen = processor->getEngineParameters().serviceControlOpen;
    if (dialogOpen)
        serviceControlDialog.updateKnobsFromVoiceTunings();
    // While the dialog is open the request waits for it to close.
    if (refreshPending && ! dialogOpen)
    {
        refreshPending = false;
        updateControlsFromProcessor();
    }
}

void KivScalableComponent::updateControlsFromProcessor()
{
    // Zero-initialised, so skipped entries hold 0; index 0 is never read or shown.
    float values[numParameters] {};
    {
        // The lock is held only while copying the values, so the audio callback waits as briefly
        // as possible.
        const juce::ScopedLock lock (processor->getCallbackLock());
        for (int parameter = 1; parameter < numParameters; ++parameter)
            if (! showsOnlyItsClicks (parameter))
                values[parameter] = processor->getParameter (parameter);
    }

    // No component is touched under the lock.
    for (int parameter = 1; parameter < numParameters; ++parameter)
        if (! showsOnlyItsClicks (parameter))
            showValue (parameter, values[parameter]);

    presetBar.getChooser().refreshName();
    // Passing each readout's own control makes updateReadoutLabels refresh that readout.
    for (const int parameter : { arprate, lforate, masterfinetune })
        updateReadoutLabels (getControl (parameter));
}

void KivScalableComponent::showValue (int parameter, float value)
{
    // A parameter without a control gives nullptr, which every dynamic_cast below rejects, so
    // nothing happens for it. The lever is tested before Slider so that it gets its own display
    // call.
    auto* control = getControl (parameter);
    const float shown = DisplayValue::of (value);
    if (auto* lever = dynamic_cast<FilmStripKnob*> (control))
        lever->showParameterValue (shown);
    else if (auto* slider = dynamic_cast<juce::Slider*> (control))
        slider->setValue (shown, juce::dontSendNotification);
    else if (auto* box = dynamic_cast<juce::ComboBox*> (control))
        box->setSelectedId (ParameterTable::itemIdForValue (shown, parameter), juce::dontSendNotification);
    else if (auto* button = dynamic_cast<juce::Button*> (control))
        button->setToggleState (isLit (parameter, shown), juce::dontSendNotification);
}

void KivScalableComponent::updateReadoutLabels (juce::Component* changed)
{
    // Both texts are read under the lock, even when only one of them is needed.
    juce::String lfoRate, arpRate;
    {
        const juce::ScopedLock lock (processor->getCallbackLock());
        lfoRate = processor->getLfoRateText();
        arpRate = processor->getArpRateText();
    }

    // A null control maps to -1, which matches no case below, so no label changes.
    const int parameter = changed != nullptr ? ParameterBinding::parameterOf (*changed) : -1;
    // The trigger mode also changes the LFO rate text, so it refreshes that readout too.
    if (parameter == lforate || parameter == lfotriggermode)
        lfoRateLabel.setText (lfoRate, juce::dontSendNotification);
    if (parameter == arprate || parameter == arpsyncenabled)
        arpRateLabel.setText (arpRate, juce::dontSendNotification);
    // Maps the fader's value from 0 to 1 onto -1 to +1 with two decimals. Example: 0.75 gives
    // (0.75 - 0.5) * 2 = "0.50".
    if (parameter == masterfinetune)
        if (auto* fader = dynamic_cast<juce::Slider*> (changed))
            masterTuneLabel.setText (juce::String ((fader->getValue() - 0.5) * 2.0, 2), juce::dontSendNotification);
}

//==============================================================================
void KivScalableComponent::sliderValueChanged (juce::Slider* slider)
{
    // Sliders with no parameter still refresh the readouts below.
    const int parameter = ParameterBinding::parameterOf (*slider);
    if (parameter >= 0)
        processor->setParameterNotifyingHost (parameter, (float) slider->getValue());
    updateReadoutLabels (slider);
}

void KivScalableComponent::sliderDragStarted (juce::Slider* slider)
{
    const int parameter = ParameterBinding::parameterOf (*slider);
    // The bit keeps a repeated drag-start from opening a second gesture for the same parameter.
    if (! juce::isPositiveAndBelow (parameter, (int) numParameters) || openGestures[(size_t) parameter])
        return;
    openGestures.set ((size_t) parameter);
    processor->beginParameterChangeGesture (parameter);
}

void KivScalableComponent::sliderDragEnded (juce::Slider* slider)
{
    const int parameter = ParameterBinding::parameterOf (*slider);
    // Ends only gestures that this panel began, so the host never sees an end without a start.
    if (! juce::isPositiveAndBelow (parameter, (int) numParameters) || ! openGestures[(size_t) parameter])
        return;
    openGestures.reset ((size_t) parameter);
    processor->endParameterChangeGesture (parameter);
}

void KivScalableComponent::buttonClicked (juce::Button* button)
{
    const int parameter = ParameterBinding::parameterOf (*button);
    // Writes 1 or 0 from the toggle state as it stands once the click has been handled.
    if (parameter >= 0)
        processor->setParameterNotifyingHost (parameter, button->getToggleState() ? 1.0f : 0.0f);
    if (button == &serviceControlButton)
        serviceControlDialog.open();
    updateReadoutLabels (button);
}

void KivScalableComponent::comboBoxChanged (juce::ComboBox* box)
{
    // Only a KivComboBox can turn its selection into a normalised value.
    const int parameter = ParameterBinding::parameterOf (*box);
    auto* list = dynamic_cast<KivComboBox*> (box);
    // With no item chosen the box has no value to write.
    if (parameter >= 0 && list != nullptr && box->getSelectedId() != 0)
        processor->setParameterNotifyingHost (parameter, list->getNormalisedValue());
}

// Closes the warning suppression opened at the top of the file.
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
