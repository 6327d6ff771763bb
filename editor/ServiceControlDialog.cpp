/*
 * Builds the dialog once in setup, which must run before anything else, since open, close and the
 * flag use the stored panel and processor. open raises the flag in the parameter block, reloads
 * each shown row from its record and puts the dialog on the panel. close undoes those steps in the
 * opposite order.
 */
#include "ServiceControlDialog.h"

#include "KivCore.h"

ServiceControlDialog::ServiceControlDialog() = default;

ServiceControlDialog::~ServiceControlDialog() = default;

void ServiceControlDialog::setup (juce::Component& parent, KivCore& p)
{
    processor = &p;
    panel = &parent;
    border = 10;
    setSize (500, 400);

    infoText.setText ("Service Control / Voice Tuning\nBe carefully. This detunes the voices within this preset. You "
                      "maybe play a chord to tune it by ear.",
                      juce::dontSendNotification);
    infoText.setBounds (border + 10, border + 10, 380, 50);
    addAndMakeVisible (infoText);

    okButton.setup ("OK", -1, true);
    okButton.setBounds (getWidth() / 2 - 40, getHeight() - 50, 80, 20);
    okButton.setToggleState (false, juce::dontSendNotification);
    okButton.addListener (this);
    addAndMakeVisible (okButton);

    for (int i = 0; i < getNumShownRows(); ++i)
    {
        auto& row = entries[(size_t) i];
        // Rows are 38 high on a 39-pixel pitch, one pixel apart: the third row (i = 2) starts at y
        // = 154.
        row.setBounds (26, 76 + 39 * i, getWidth() - 52, 38);
        row.setup (i + 1, p);
        addAndMakeVisible (row);
    }

    setCentrePosition (parent.getWidth() / 2, parent.getHeight() / 2);
}

int ServiceControlDialog::getNumShownRows() const
{
    // Zero before setup; otherwise the table's count is held within 0..maxRows, so entries is
    // never indexed past its end.
    return processor != nullptr ? juce::jlimit (0, maxRows, VoiceTuningTable::count) : 0;
}

void ServiceControlDialog::open()
{
    setOpenFlag (true);
    updateKnobsFromVoiceTunings();
    panel->addAndMakeVisible (this);
}

void ServiceControlDialog::close()
{
    panel->removeChildComponent (this);
    // The panel repaints the area the dialog covered, and the flag drops only once the dialog is
    // gone.
    panel->repaint();
    setOpenFlag (false);
}

bool ServiceControlDialog::isOpen() const
{
    return panel != nullptr && getParentComponent() == panel;
}

void ServiceControlDialog::setOpenFlag (bool open)
{
    processor->getEngineParameters().serviceControlOpen = open;
}

void ServiceControlDialog::updateKnobsFromVoiceTunings()
{
    for (int i = 0; i < getNumShownRows(); ++i)
        entries[(size_t) i].showRecord();
}

void ServiceControlDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        close();
}

void ServiceControlDialog::paint (juce::Graphics& g)
{
    // The frame sits border pixels inside the bounds; the margin outside it is left unpainted.
    const auto frame = getLocalBounds().reduced (border).toFloat();
    g.setColour (juce::Colour (0xff121212));
    g.fillRoundedRectangle (frame, 5.0f);
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (frame, 5.0f, 1.0f);
}
