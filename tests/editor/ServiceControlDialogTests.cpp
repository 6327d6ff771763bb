// The voice-tuning dialog: where it opens and what it holds, its knobs
// writing the engine's records (heard at once), and its knobs following the
// records without writing them.
#include "ComponentImage.h"
#include "OpenEditor.h"
#include "ProcessorHarness.h"
#include "SignalAnalysis.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Knob = ServiceControlEntry::Knob;

// Turns a knob as a user does, so its listener hears it.
void turn (ServiceControlEntry& row, Knob knob, double value)
{
    // The knob is indexed by its enumerator. sendNotificationSync makes the slider call its
    // listeners before setValue returns, so the records are already written when the next check
    // reads them.
    row.knobs[(size_t) knob].setValue (value, juce::sendNotificationSync);
}

// Members are initialised in declaration order, so open is built first and the panel, dialog and
// records references are then taken from it. Each test gets a fresh editor.
class DialogTest : public ::testing::Test
{
protected:
    OpenEditor open;
    KivScalableComponent& panel = open.panel();
    ServiceControlDialog& dialog = panel.serviceControlDialog;
    VoiceTuningTable& records = open.core().getVoiceTuningTable();
};
} // namespace

TEST_F (DialogTest, OpensOverThePanelWithARowPerRecord)
{
    EXPECT_FALSE (dialog.isOpen());
    clickCentre (panel.serviceControlButton);
    ASSERT_TRUE (dialog.isOpen());
    // The last child is painted on top, so the dialog being the last child means it covers every
    // other control.
    EXPECT_EQ (panel.getChildComponent (panel.getNumChildComponents() - 1), &dialog) << "above every control";
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (148, 76, 500, 400));
    // The button's bounds are relative to the dialog, so adding the dialog's position gives panel
    // coordinates: 148 + 210 = 358 and 76 + 350 = 426.
    EXPECT_EQ (dialog.okButton.getBounds() + dialog.getPosition(), juce::Rectangle<int> (358, 426, 80, 20));
    EXPECT_EQ (dialog.okButton.text, "OK");
    EXPECT_TRUE (dialog.okButton.isMomentary());
    EXPECT_EQ (dialog.infoText.getBounds(), juce::Rectangle<int> (20, 20, 380, 50));
    EXPECT_TRUE (dialog.infoText.getText().startsWith ("Service Control / Voice Tuning\nBe carefully."));

    ASSERT_EQ (dialog.getNumShownRows(), 6);
    const char* names[] = { "Cutoff", "Tune", "Attack", "Decay", "Rel" };
    const int xs[] = { 120, 170, 290, 340, 390 };
    // Only the first six of the maxRows entries are given a parent; the others stay unattached and
    // are not laid out.
    for (int i = 0; i < ServiceControlDialog::maxRows; ++i)
    {
        auto& row = dialog.entries[(size_t) i];
        EXPECT_EQ (row.getParentComponent() != nullptr, i < 6) << i;
        if (i >= 6)
            continue;
        // Rows are 38 high and spaced 39 apart from y 76, leaving one pixel between them. Row 0
        // sits at 76 and row 5 at 76 + 195 = 271.
        EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (26, 76 + 39 * i, 448, 38));
        EXPECT_EQ (row.voiceNumber, i + 1);
        EXPECT_EQ (row.readout.getBounds(), juce::Rectangle<int> (205, 9, 80, 22));
        for (int k = 0; k < ServiceControlEntry::numKnobs; ++k)
        {
            const auto& knob = row.knobs[(size_t) k];
            EXPECT_EQ (knob.getName(), names[k]);
            EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (xs[k], 1, 37, 37));
            EXPECT_TRUE (knob.bipolar);
            EXPECT_FALSE (knob.showValueArc);
            // Every knob is bipolar around the middle, and 0.5 is the neutral position a
            // double-click returns it to.
            EXPECT_EQ (knob.getDoubleClickReturnValue(), 0.5);
        }
    }

    // "SC" again leaves it where it is; "OK" closes it.
    clickCentre (panel.serviceControlButton);
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (148, 76, 500, 400));
    clickCentre (dialog.okButton);
    EXPECT_FALSE (dialog.isOpen());
    EXPECT_FALSE (open.core().getEngineParameters().serviceControlOpen);
    // Opening the dialog, clicking "SC" again and closing it must not record any parameter change.
    EXPECT_TRUE (open.log.events.empty()) << "no parameter was written";
}

TEST_F (DialogTest, KnobsWriteTheirRecordsAndShowTheDerivedValue)
{
    clickCentre (panel.serviceControlButton);
    auto& first = dialog.entries[0];

    struct Case
    {
        Knob knob;
        double value;
        // Pointers to members let one table check a different raw and derived field for each case.
        float VoiceTuning::*raw;
        float VoiceTuning::*derived;
        float expected;
        const char* text;
    };
    // The raw field stores the knob position as it is. The readout shows the derived value:
    // offsets with four decimals, factors as a percentage. For example, attack at 1.0 gives factor
    // 1.5, shown as "150.0 %", and decay at 0.0 gives 0.5, shown as "50.0 %".
    const Case cases[] = {
        { Knob::cutoff, 0.75, &VoiceTuning::cutoff, &VoiceTuning::cutoffOffset, 0.0625f, "0.0625" },
        { Knob::cutoff, 0.0, &VoiceTuning::cutoff, &VoiceTuning::cutoffOffset, -0.5f, "-0.5000" },
        { Knob::tune, 1.0, &VoiceTuning::detune, &VoiceTuning::detuneOffset, 0.5f, "0.5000" },
        { Knob::attack, 1.0, &VoiceTuning::attack, &VoiceTuning::attackFactor, 1.5f, "150.0 %" },
        { Knob::decay, 0.0, &VoiceTuning::decay, &VoiceTuning::decayFactor, 0.5f, "50.0 %" },
        { Knob::release, 1.0, &VoiceTuning::release, &VoiceTuning::releaseFactor, 1.5f, "150.0 %" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        turn (first, c.knob, c.value);
        EXPECT_FLOAT_EQ (records[0].*c.raw, (float) c.value);
        EXPECT_FLOAT_EQ (records[0].*c.derived, c.expected);
        EXPECT_EQ (first.readout.getText(), c.text);
    }

    // A double-click returns a knob to neutral.
    SyntheticMouse (first.knobs[Knob::attack]).doubleClick ({ 18.0f, 13.0f });
    // The neutral position 0.5 gives a factor of 1.0, which the readout shows as "100.0 %".
    EXPECT_EQ (records[0].attack, 0.5f);
    EXPECT_EQ (records[0].attackFactor, 1.0f);
    EXPECT_EQ (first.readout.getText(), "100.0 %");

    // Row 2 edits the record that voices 1 and 7 use; the others stay neutral.
    turn (dialog.entries[1], Knob::tune, 0.25);
    EXPECT_EQ (records[1].detune, 0.25f);
    // Both indices return the same record object, so an edit made through either index is seen
    // through the other.
    EXPECT_EQ (&records[7], &records[1]);
    for (int i = 2; i < VoiceTuningTable::count; ++i)
        EXPECT_EQ (records[i].detune, 0.5f) << i;
}

TEST_F (DialogTest, KnobsFollowTheRecordsWithoutWritingThem)
{
    // A sound whose voice tunings differ, one of them outside the knobs' range.
    auto state = open.core().createStateXml ({});
    // The saved state holds each program's voice tunings as child elements. The test edits the
    // first program's copy and then restores the whole state.
    auto* tunings = state.getChildByName ("programs")->getChildElement (0)->getChildByName ("voicetunings");
    ASSERT_NE (tunings, nullptr);
    tunings->getChildElement (2)->setAttribute ("cutoff", 0.9);
    // 1.7 lies above the knob's range of 0 to 1.
    tunings->getChildElement (4)->setAttribute ("release", 1.7);
    open.core().restoreStateFromXml (&state, {});

    clickCentre (panel.serviceControlButton);
    EXPECT_NEAR (dialog.entries[2].knobs[Knob::cutoff].getValue(), 0.9, 1.0e-6);
    // The knob clamps the out-of-range value to 1.0. Following a record never writes back, so the
    // record keeps 1.7.
    EXPECT_EQ (dialog.entries[4].knobs[Knob::release].getValue(), 1.0) << "shown at the end of its range";
    EXPECT_EQ (records[4].release, 1.7f) << "and kept";
    // Readouts change only when a knob is turned, so updating the knobs from the records leaves
    // them empty.
    EXPECT_EQ (dialog.entries[2].readout.getText(), "") << "readouts keep their texts";

    // A state the host restores while the dialog is open moves the knobs at the next tick.
    tunings->getChildElement (2)->setAttribute ("cutoff", 0.1);
    open.core().restoreStateFromXml (&state, {});
    // Calling the timer callback by hand runs the next tick at once, without a message loop.
    panel.timerCallback();
    EXPECT_NEAR (dialog.entries[2].knobs[Knob::cutoff].getValue(), 0.1, 1.0e-6);
    // The second restore still carries 1.7 for record 4, and the knob update does not clamp it.
    EXPECT_EQ (records[4].release, 1.7f);
    EXPECT_EQ (dialog.entries[2].readout.getText(), "");
}

TEST_F (DialogTest, DrawsItsFrameRowsAndNumbers)
{
    clickCentre (panel.serviceControlButton);
    turn (dialog.entries[0], Knob::cutoff, 0.75);
    const ComponentImage image (dialog);
    image.saveForReview ("voice-tuning-dialog");

    EXPECT_EQ (image.at (250, 15), juce::Colour (0xff121212)) << "the dialog's face";
    // The one-pixel frame may fall on either of two rows depending on rounding, so the brighter of
    // the two is checked.
    EXPECT_GT (juce::jmax (image.at (250, 9).getBrightness(), image.at (250, 10).getBrightness()), 0.45f)
        << "its white frame";
    EXPECT_EQ (image.at (3, 200).getAlpha(), 0) << "outside the frame";
    // In panel coordinates row 0 starts at (26, 76), so this point is 100 pixels in and 36 down,
    // still inside the 38-high row.
    EXPECT_EQ (image.at (26 + 100, 76 + 36), juce::Colour (0xff565656)) << "a row";
    // The voice number, large, at each row's left.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE (image.differsFrom (juce::Colour (0xff565656), { 26 + 12, 76 + 39 * i + 8, 30, 20 })) << i;
    // The readout's green panel with its text.
    const auto readout = image.extentUnlike (juce::Colour (0xff565656), { 26 + 205, 76 + 9, 80, 22 });
    EXPECT_NEAR (readout.getWidth(), 77, 2);
}

TEST (VoiceTuningDialog, TurningAKnobIsHeardAtOnce)
{
    // At 48 kHz each render of 48000 samples is one second.
    ProcessorHarness harness (48000.0);
    auto& core = harness.core();
    harness.setPlainSaw();
    std::unique_ptr<juce::AudioProcessorEditor> editor (core.createEditorIfNeeded());
    auto& panel = dynamic_cast<KivComponent&> (*editor).getPanel();
    clickCentre (panel.serviceControlButton);

    harness.noteOn (0, 69);
    const auto before = harness.render (48000);
    // Every record's tune knob up: half a semitone higher, whichever voice plays.
    for (int i = 0; i < panel.serviceControlDialog.getNumShownRows(); ++i)
        turn (panel.serviceControlDialog.entries[(size_t) i], Knob::tune, 1.0);
    const auto after = harness.render (48000);

    const double from = SignalAnalysis::frequency (before, 48000.0, 9600, 48000);
    const double to = SignalAnalysis::frequency (after, 48000.0, 4800, 48000);
    ASSERT_GT (from, 400.0);
    // With tune at 1.0 the detune offset is 0.5 semitone, so the pitch ratio should be 2^(0.5/12),
    // about 1.0293.
    EXPECT_NEAR (to / from, std::pow (2.0, 0.5 / 12.0), 0.0005);
}
