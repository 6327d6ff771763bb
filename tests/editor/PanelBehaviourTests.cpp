// The panel at work: what each kind of control writes and the gestures
// around it, what follows the processor and what never does, the readouts,
// and closing the editor in the middle of things.
#include "ComponentImage.h"
#include "FilmStripKnob.h"
#include "ImageSlider.h"
#include "ImageToggleButton.h"
#include "KivComboBox.h"
#include "OnScreen.h"
#include "OpenEditor.h"
#include "ParameterTable.h"
#include "ProcessorHarness.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
using Event = HostLog::Event;
using EventKind = HostLog::Kind;

// Chooses an item as the list's menu does when the user picks it: the box
// selects it and tells its listeners through the message loop.
void choose (KivComboBox& box, const juce::String& itemText)
{
    int id = 0;
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == itemText)
            id = box.getItemId (i);
    ASSERT_NE (id, 0) << itemText;
    box.setSelectedId (id);
}

// The panel has taken in every change so far: the broadcast's message has
// been handled and the timer has ticked since.
void refreshNow (KivScalableComponent& panel, KivCore& core)
{
    panel.changeListenerCallback (&core);
    panel.timerCallback();
}

// The position a lever's ball is drawn at, read from its pixels: the one
// whose ball centre is bright.
int drawnPosition (FilmStripKnob& lever)
{
    const ComponentImage image (lever);
    const int highest = lever.numPositions - 1;
    int drawn = -1;
    for (int position = 0; position <= highest; ++position)
    {
        const int top =
            (int) ((1.0f - (float) position / (float) highest) * (float) (lever.getHeight() - lever.getWidth()));
        if (image.at (lever.getWidth() / 2, top + lever.getWidth() / 2).getBrightness() > 0.45f)
        {
            if (drawn >= 0)
                return -2; // two balls
            drawn = position;
        }
    }
    return drawn;
}

// A sound and a phrase in which every position of one lever sounds different.
struct LeverScene
{
    int lever;
    std::vector<std::pair<int, float>> sound;
    bool chord; // three notes held together; else a legato step, then a detached note
};

std::vector<float> renderScene (const LeverScene& scene, float leverValue)
{
    ProcessorHarness harness;
    for (const auto& [parameter, value] : scene.sound)
        harness.setParameters ({ { parameter, value } });
    harness.setParameters ({ { scene.lever, leverValue } });
    if (scene.chord)
    {
        for (const int note : { 60, 64, 67 })
            harness.noteOn (0, note);
    }
    else
    {
        harness.noteOn (0, 60);
        harness.noteOn (4000, 64);
        harness.noteOff (8000, 60);
        harness.noteOff (10000, 64);
        harness.noteOn (12000, 67);
    }
    return harness.render (20000);
}

// The position the engine plays for a lever's value: the one whose own value
// renders the scene sample for sample alike; -1 when none does.
int playedPosition (const LeverScene& scene, float value, const std::vector<std::vector<float>>& atPositions)
{
    const auto rendered = renderScene (scene, value);
    int played = -1;
    for (int position = 0; position < (int) atPositions.size(); ++position)
        if (rendered == atPositions[(size_t) position])
        {
            if (played >= 0)
                return -2; // the scene does not tell these positions apart
            played = position;
        }
    return played;
}

class PanelTest : public ::testing::Test
{
protected:
    OpenEditor open;
    KivScalableComponent& panel = open.panel();
    KivCore& core = open.core();
};
} // namespace

TEST_F (PanelTest, DraggingAFaderOrALeverIsOneGesture)
{
    auto& cutoff = open.control<ImageSlider> (filtercutoff);
    SyntheticMouse (cutoff).drag ({ 24.0f, 20.0f }, { 24.0f, 40.0f });
    auto events = open.log.about (filtercutoff);
    ASSERT_GE (events.size(), 3u);
    EXPECT_EQ (events.front(), (Event { EventKind::begin, filtercutoff, 0.0f }));
    EXPECT_EQ (events.back(), (Event { EventKind::end, filtercutoff, 0.0f }));
    for (size_t i = 1; i + 1 < events.size(); ++i)
    {
        EXPECT_EQ (events[i].kind, EventKind::value);
        if (i > 1)
        {
            EXPECT_LT (events[i].value, events[i - 1].value) << "a downward drag";
        }
    }
    EXPECT_EQ (events[events.size() - 2].value, (float) cutoff.getValue());
    EXPECT_EQ (core.getParameter (filtercutoff), (float) cutoff.getValue());
    EXPECT_NEAR (cutoff.getValue(), 1.0 - 20.0 / 83.0, 0.002);

    // A lever forwards what its drag gives, between its positions too; the
    // LFO readout follows the trigger mode at once.
    auto& trigger = open.control<FilmStripKnob> (lfotriggermode);
    SyntheticMouse mouse (trigger);
    mouse.press ({ 7.0f, 20.0f });
    mouse.dragTo ({ 7.0f, 30.0f });
    EXPECT_EQ (panel.lfoRateLabel.getText(), core.getLfoRateText());
    mouse.release();
    events = open.log.about (lfotriggermode);
    ASSERT_GE (events.size(), 3u);
    EXPECT_EQ (events.front().kind, EventKind::begin);
    EXPECT_EQ (events.back().kind, EventKind::end);
    EXPECT_NEAR (events[events.size() - 2].value, 2.0f / 3.0f, 0.002f) << "a third of the range down from 1";
}

TEST_F (PanelTest, LeversShowThePositionTheEnginePlays)
{
    const LeverScene scenes[] = {
        { dcopwmmode, { { dcopulseenabled, 1.0f }, { dcosawenabled, 0.0f }, { dcopwmvalue, 0.8f } }, false },
        { filterenvelopemode, { { filtercutoff, 0.3f }, { filterenvelopevalue, 0.8f } }, false },
        { octavetranspose, {}, false },
        { vcamode, {}, false },
        { lfotriggermode, { { dcolfovalue, 0.6f }, { lforate, 0.3f } }, false },
        { arpmode, { { arpenabled, 1.0f }, { arprate, 0.95f } }, true },
        { arprange, { { arpenabled, 1.0f }, { arprate, 0.95f } }, true },
        // One voice: the voice count is the same at every value, and the glide
        // tells the positions apart.
        { portamentomode, { { maxpoly, 0.0f }, { portamentointensity, 0.5f } }, false },
    };
    for (const auto& scene : scenes)
    {
        const int positions = parameterPositions (scene.lever);
        auto& lever = open.control<FilmStripKnob> (scene.lever);
        ASSERT_EQ (lever.numPositions, positions);

        std::vector<std::vector<float>> atPositions;
        for (int position = 0; position < positions; ++position)
            atPositions.push_back (renderScene (scene, valueForPosition (position, positions)));

        std::vector<float> values;
        for (int step = 1; step < positions; ++step)
        {
            // Half-way between two positions: exactly there, its neighbours
            // in single precision, and values the lever's interval rounds onto it.
            const float threshold = ((float) step - 0.5f) / (float) (positions - 1);
            values.insert (values.end(), { threshold - 0.0004f, std::nextafter (threshold, 0.0f), threshold,
                                           std::nextafter (threshold, 1.0f), threshold + 0.0004f });
        }
        for (const float value : values)
        {
            core.setParameter (scene.lever, value);
            refreshNow (panel, core);
            EXPECT_EQ (drawnPosition (lever), playedPosition (scene, value, atPositions))
                << ParameterTable::get (scene.lever).displayName << " at " << juce::String (value, 9);
        }
    }
}

TEST_F (PanelTest, AWheelNotchMovesALeverOnePositionInAGestureOfItsOwn)
{
    struct Case
    {
        int lever;
        float from;
        int notches;
        std::vector<float> sent;
        int drawnAfter;
    };
    const Case cases[] = {
        { lfotriggermode, 1.0f, -1, { 0.5f }, 1 },
        { lfotriggermode, 1.0f, -3, { 0.5f, 0.0f }, 0 },
        { filterenvelopemode, 0.5f, 1, { 1.0f }, 1 }, // shown down at half-way, so one notch shows it up
        { octavetranspose, 1.0f, 1, {}, 2 },
    };
    for (const auto& c : cases)
    {
        core.setParameter (c.lever, c.from);
        refreshNow (panel, core);
        open.log.events.clear();
        auto& lever = open.control<FilmStripKnob> (c.lever);
        SyntheticMouse (lever).turnWheel ({ 7.0f, 20.0f }, c.notches);

        std::vector<Event> expected;
        for (const float value : c.sent)
            expected.insert (expected.end(), { { EventKind::begin, c.lever, 0.0f },
                                               { EventKind::value, c.lever, value },
                                               { EventKind::end, c.lever, 0.0f } });
        EXPECT_EQ (open.log.about (c.lever), expected) << c.lever << " by " << c.notches;
        EXPECT_EQ (drawnPosition (lever), c.drawnAfter) << c.lever << " by " << c.notches;
    }

    // Lists and buttons take no part in the wheel.
    open.log.events.clear();
    SyntheticMouse (open.control<KivComboBox> (lfowaveform)).turnWheel ({ 10.0f, 9.0f }, 1);
    SyntheticMouse (open.control<ImageToggleButton> (chorus1enable)).turnWheel ({ 10.0f, 10.0f }, 1);
    EXPECT_TRUE (open.log.events.empty());
}

TEST_F (PanelTest, ButtonsAndListsWriteWithoutGestures)
{
    auto& arp = open.control<ImageToggleButton> (arpenabled);
    clickCentre (arp);
    clickCentre (arp);
    EXPECT_EQ (open.log.about (arpenabled),
               (std::vector<Event> { { EventKind::value, arpenabled, 1.0f }, { EventKind::value, arpenabled, 0.0f } }));

    auto& hold = open.control<KivButton> (voicehold);
    clickCentre (hold);
    EXPECT_EQ (open.log.about (voicehold), (std::vector<Event> { { EventKind::value, voicehold, 1.0f } }));
    EXPECT_EQ (core.getParameter (voicehold), 1.0f);

    // A momentary button reports on at every click, however quick.
    auto& panicButton = open.control<KivButton> (panic);
    clickCentre (panicButton);
    clickCentre (panicButton);
    EXPECT_EQ (open.log.about (panic),
               (std::vector<Event> { { EventKind::value, panic, 1.0f }, { EventKind::value, panic, 1.0f } }));

    struct Choice
    {
        int parameter;
        const char* item;
        float value;
    };
    const Choice choices[] = {
        { lfowaveform, "RND", 1.0f },  { lfowaveform, "SINE", 0.0f }, { lfowaveform, "SAW", 0.5f },
        { keytranspose, "-12", 0.0f }, { maxpoly, "12", 1.0f },       { arpspecialmode, "AS PLAYED", 1.0f / 3.0f },
    };
    for (const auto& c : choices)
    {
        SCOPED_TRACE (c.item);
        open.log.events.clear();
        choose (open.control<KivComboBox> (c.parameter), c.item);
        ASSERT_TRUE (OnScreen::runUntil ([&] { return ! open.log.about (c.parameter).empty(); }));
        EXPECT_EQ (open.log.about (c.parameter), (std::vector<Event> { { EventKind::value, c.parameter, c.value } }));
    }
}

TEST_F (PanelTest, TheVoiceTuningButtonWritesNothing)
{
    clickCentre (panel.serviceControlButton);
    EXPECT_TRUE (open.log.events.empty());
    EXPECT_TRUE (panel.serviceControlButton.getToggleState()) << "lit for a moment";
    EXPECT_TRUE (panel.serviceControlDialog.isOpen());
}

TEST_F (PanelTest, ControlsFollowTheHostWithoutWritingBack)
{
    struct Case
    {
        int parameter;
        float value;
    };
    const Case cases[] = {
        { filterresonance, 0.7f }, { octavetranspose, 1.0f }, { vcamode, 1.0f },        { chorus1enable, 1.0f },
        { voicehold, 1.0f },       { lfoinverted, 0.5f },     { portamentopoly, 0.5f }, { lfowaveform, 0.25f },
        { keytranspose, 0.5f },    { maxpoly, 0.45f },        { arpsyncmode, 1.0f },
    };
    // The host sets values the way its automation does.
    for (const auto& c : cases)
        core.setParameter (c.parameter, c.value);

    const auto shown = [this] (int parameter) -> juce::String
    {
        auto* control = panel.getControl (parameter);
        if (auto* slider = dynamic_cast<juce::Slider*> (control))
            return juce::String (slider->getValue(), 3);
        if (auto* box = dynamic_cast<juce::ComboBox*> (control))
            return box->getText();
        return dynamic_cast<juce::Button&> (*control).getToggleState() ? "on" : "off";
    };
    const std::pair<int, const char*> expected[] = {
        { filterresonance, "0.700" }, { octavetranspose, "1.000" },
        { vcamode, "1.000" },         { chorus1enable, "on" },
        { voicehold, "on" },          { lfoinverted, "on" },
        { portamentopoly, "off" },    { lfowaveform, "TRI" },
        { keytranspose, "0" },        { maxpoly, "6" },
        { arpsyncmode, "." },
    };
    ASSERT_TRUE (OnScreen::runUntil (
        [&]
        {
            for (const auto& [parameter, text] : expected)
                if (shown (parameter) != text)
                    return false;
            return true;
        }))
        << "the panel follows within its timer's period";
    EXPECT_EQ (panel.getTimerInterval(), 200);

    // Nothing went back to the host, and the stored values are as the host left them.
    EXPECT_TRUE (open.log.events.empty());
    for (const auto& c : cases)
        EXPECT_EQ (core.getParameter (c.parameter), c.value) << c.parameter;
}

TEST_F (PanelTest, TheTimerRefreshesOnlyAfterABroadcast)
{
    auto& resonance = open.control<ImageSlider> (filterresonance);
    ASSERT_TRUE (OnScreen::runUntil ([&] { return ! panel.isRefreshPending(); }));

    // A value and a name the panel does not show yet, and no broadcast: the tick does nothing.
    const auto& presetName = panel.presetBar.getChooser().getPresetName();
    core.getProgram().setParameter (filterresonance, 0.4f);
    core.getProgram().setName ("Renamed");
    panel.timerCallback();
    EXPECT_EQ (resonance.getValue(), 0.0);
    EXPECT_NE (presetName, "Renamed");

    refreshNow (panel, core);
    EXPECT_NEAR (resonance.getValue(), 0.4, 1.0e-6);
    EXPECT_EQ (presetName, "Renamed") << "the preset bar follows with the controls";
    EXPECT_FALSE (panel.isRefreshPending());
    EXPECT_TRUE (open.log.events.empty());
}

TEST_F (PanelTest, ValuesOutsideTheRangeAreShownAtTheNearerEndAndKept)
{
    core.setParameter (filtercutoff, 1.7f);
    core.setParameter (adsrattack, -0.5f);
    core.getProgram().setParameter (filterresonance, std::numeric_limits<float>::quiet_NaN());
    core.setParameter (lfowaveform, 3.0f);
    core.setParameter (keytranspose, -2.0f);
    core.setParameter (chorus2enable, 40.0f);
    refreshNow (panel, core);

    EXPECT_EQ (open.control<ImageSlider> (filtercutoff).getValue(), 1.0);
    EXPECT_EQ (open.control<ImageSlider> (adsrattack).getValue(), 0.0);
    EXPECT_EQ (open.control<ImageSlider> (filterresonance).getValue(), 0.0);
    EXPECT_EQ (open.control<KivComboBox> (lfowaveform).getText(), "RND");
    EXPECT_EQ (open.control<KivComboBox> (keytranspose).getText(), "-12");
    EXPECT_TRUE (open.control<ImageToggleButton> (chorus2enable).getToggleState());

    EXPECT_TRUE (open.log.events.empty());
    EXPECT_EQ (core.getParameter (filtercutoff), 1.7f);
    EXPECT_EQ (core.getParameter (adsrattack), -0.5f);
    EXPECT_TRUE (std::isnan (core.getParameter (filterresonance)));
    EXPECT_EQ (core.getParameter (lfowaveform), 3.0f);
}

TEST (Panel, KeepMidiLearnAndPanicOpenUnlitAndShowOnlyTheirClicks)
{
    OpenEditor open (
        [] (KivCore& core)
        {
            for (int parameter : { arpsettingslock, midilearn, panic, voicehold, lfoinverted })
                core.setParameter (parameter, 1.0f);
        });
    auto& panel = open.panel();
    refreshNow (panel, open.core());
    for (int parameter : { arpsettingslock, midilearn, panic })
        EXPECT_FALSE (open.control<KivButton> (parameter).getToggleState()) << parameter;
    EXPECT_TRUE (open.control<KivButton> (voicehold).getToggleState()) << "the others show their values";
    EXPECT_TRUE (open.control<KivButton> (lfoinverted).getToggleState());

    // The user's click lights "KEEP"; the host switching the lock off does not dim it.
    clickCentre (open.control<KivButton> (arpsettingslock));
    open.core().setParameter (arpsettingslock, 0.0f);
    open.core().setParameter (midilearn, 1.0f);
    refreshNow (panel, open.core());
    EXPECT_TRUE (open.control<KivButton> (arpsettingslock).getToggleState());
    EXPECT_FALSE (open.control<KivButton> (midilearn).getToggleState());
}

TEST_F (PanelTest, ChoosingOneSyncSourceTurnsTheOthersOff)
{
    clickCentre (open.control<KivButton> (miditriggerarp16sync));
    clickCentre (open.control<KivButton> (hostsync));
    refreshNow (panel, core);
    EXPECT_FALSE (open.control<KivButton> (miditriggerarp16sync).getToggleState());
    EXPECT_FALSE (open.control<KivButton> (midiclocksync).getToggleState());
    EXPECT_TRUE (open.control<KivButton> (hostsync).getToggleState());
}

TEST_F (PanelTest, ReadoutsShowTheProcessorsTexts)
{
    // Filled when the panel opens.
    EXPECT_EQ (panel.lfoRateLabel.getText(), core.getLfoRateText());
    EXPECT_EQ (panel.arpRateLabel.getText(), core.getArpRateText());
    EXPECT_EQ (panel.masterTuneLabel.getText(), "0.00");

    auto& tune = open.control<ImageSlider> (masterfinetune);
    const std::pair<double, const char*> tunings[] = { { 0.75, "0.50" }, { 0.0, "-1.00" }, { 1.0, "1.00" } };
    for (const auto& [value, text] : tunings)
    {
        tune.setValue (value, juce::sendNotificationSync);
        EXPECT_EQ (panel.masterTuneLabel.getText(), text);
    }

    // Switching arpeggiator sync on rewrites the arpeggiator's readout at once.
    const auto freeRate = panel.arpRateLabel.getText();
    clickCentre (open.control<ImageToggleButton> (arpsyncenabled));
    EXPECT_EQ (panel.arpRateLabel.getText(), core.getArpRateText());
    EXPECT_NE (panel.arpRateLabel.getText(), freeRate);

    open.control<ImageSlider> (lforate).setValue (0.9, juce::sendNotificationSync);
    EXPECT_EQ (panel.lfoRateLabel.getText(), core.getLfoRateText());

    // A host's change reaches them with the refresh.
    core.setParameter (lforate, 0.1f);
    refreshNow (panel, core);
    EXPECT_EQ (panel.lfoRateLabel.getText(), core.getLfoRateText());
}

TEST_F (PanelTest, TheDialogHoldsTheRefreshBackUntilItCloses)
{
    clickCentre (panel.serviceControlButton);
    ASSERT_TRUE (core.getEngineParameters().serviceControlOpen);

    core.setParameter (filterresonance, 0.8f);
    panel.changeListenerCallback (&core);
    panel.timerCallback();
    EXPECT_EQ (open.control<ImageSlider> (filterresonance).getValue(), 0.0) << "held back";
    EXPECT_TRUE (panel.isRefreshPending());

    clickCentre (panel.serviceControlDialog.okButton);
    EXPECT_FALSE (panel.serviceControlDialog.isOpen());
    EXPECT_FALSE (core.getEngineParameters().serviceControlOpen);
    panel.timerCallback();
    EXPECT_NEAR (open.control<ImageSlider> (filterresonance).getValue(), 0.8, 1.0e-6);
}

TEST_F (PanelTest, ClosingTheEditorInTheMiddleOfThingsLeavesNothingBehind)
{
    // A drag under way, a momentary button's timer running and the dialog open.
    SyntheticMouse mouse (open.control<ImageSlider> (adsrdecay));
    mouse.press ({ 24.0f, 50.0f });
    mouse.dragTo ({ 24.0f, 60.0f });
    clickCentre (open.control<KivButton> (panic));
    clickCentre (panel.serviceControlButton);
    ASSERT_TRUE (panel.serviceControlButton.isTimerRunning());

    open.closeEditor();
    const auto events = open.log.about (adsrdecay);
    ASSERT_GE (events.size(), 2u);
    EXPECT_EQ (events.front().kind, EventKind::begin);
    EXPECT_EQ (events.back().kind, EventKind::end) << "the host's gesture is closed";
    EXPECT_FALSE (core.getEngineParameters().serviceControlOpen);

    // Changes after the close reach no panel; the message loop runs on.
    core.setParameter (filtercutoff, 0.3f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    // Opened again, it follows the processor and the dialog is closed.
    std::unique_ptr<juce::AudioProcessorEditor> again (core.createEditorIfNeeded());
    auto& reopened = dynamic_cast<KivComponent&> (*again).getPanel();
    EXPECT_FALSE (reopened.serviceControlDialog.isOpen());
    EXPECT_NEAR (dynamic_cast<juce::Slider&> (*reopened.getControl (filtercutoff)).getValue(), 0.3, 1.0e-6);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
