// The editor window: its size and scale from the settings, dragging the
// corner, the look-and-feel it installs, and opening and closing.
#include "ComponentImage.h"
#include "KivComponent.h"
#include "KivCore.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Silences GCC-style deprecation warnings from here on, so the calls in these tests to deprecated
// declarations do not warn.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
juce::File settingsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/QuillonSoundWorks");
}

juce::File settingsFile()
{
    return settingsFolder().getChildFile ("KIV-Sorvik.xml");
}

// A processor over a settings file of the test's making. The preset folder
// exists, so the processor writes no factory bank.
class Editor : public ::testing::Test
{
protected:
    // Removes the whole settings folder first, so no settings file left by an earlier test or run
    // is read; each test starts from nothing but the presets subfolder.
    Editor()
    {
        settingsFolder().deleteRecursively();
        settingsFolder().getChildFile ("KIV-Sorvik/presets").createDirectory();
    }

    ~Editor() override { settingsFolder().deleteRecursively(); }

    void storeScaleText (const juce::String& text)
    {
        // Writes a minimal properties XML holding only the scale entry, with the value as raw
        // text, so texts that are no number at all can be stored too.
        settingsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                        "  <VALUE name=\"scale\" val=\"" +
                                        text + "\"/>\n</PROPERTIES>\n");
    }

    KivCore& core()
    {
        // Made on first use, so a test can write the settings file before the processor exists.
        if (processor == nullptr)
            processor = std::make_unique<KivCore>();
        return *processor;
    }

    std::unique_ptr<KivComponent> open()
    {
        // Ownership passes to the returned pointer, and destroying it closes the editor. If the
        // editor is not a KivComponent, the expectation fails and a null pointer comes back.
        auto* editor = core().createEditorIfNeeded();
        auto* kiv = dynamic_cast<KivComponent*> (editor);
        EXPECT_NE (kiv, nullptr) << "the editor is the plug-in's own";
        return std::unique_ptr<KivComponent> (kiv);
    }

    double storedScale() { return core().getSettingsStore().getEditorScale(); }

    // What the processor has stored in the file, read afresh.
    double scaleInFile()
    {
        juce::PropertiesFile::Options options;
        juce::PropertiesFile file (settingsFile(), options);
        // -1.0 stands for a missing key, so a test that expects 1.0 fails when nothing was written
        // to disk.
        return file.getDoubleValue ("scale", -1.0);
    }

    // The panel keeps its 796 by 553 bounds in its own coordinates and is scaled only through its
    // transform, so the transform's factor is the scale it is drawn at.
    static float panelScale (KivComponent& editor) { return editor.getPanel().getTransform().getScaleFactor(); }

    static void dragCornerBy (KivComponent& editor, float dx, float dy)
    {
        SyntheticMouse mouse (editor.getResizer());
        // Presses at 8, 8 inside the 16 by 16 resizer and moves by the offset in pixels.
        mouse.drag ({ 8.0f, 8.0f }, { 8.0f + dx, 8.0f + dy });
    }

private:
    std::unique_ptr<KivCore> processor;
};
} // namespace

TEST_F (Editor, FirstStartOpensAtThePanelSizeAndStoresScaleOne)
{
    ASSERT_FALSE (settingsFile().exists());
    auto editor = open();
    EXPECT_EQ (editor->getWidth(), 796);
    EXPECT_EQ (editor->getHeight(), 553);
    EXPECT_EQ (editor->getPanel().getBounds(), juce::Rectangle<int> (0, 0, 796, 553));
    EXPECT_FLOAT_EQ (panelScale (*editor), 1.0f);
    EXPECT_EQ (scaleInFile(), 1.0);
    EXPECT_EQ (editor->getResizer().getBounds(), juce::Rectangle<int> (780, 537, 16, 16));
}

TEST_F (Editor, OpensAtTheStoredScale)
{
    struct Case
    {
        const char* stored;
        int width, height;
        float storedAfter; // what opening stores: the truncated width over 796
        float drawnAt;     // the panel keeps the stored scale until the next resize
    };
    // 0.7 shows truncation: 796 x 0.7 = 557.2 opens 557 wide and 553 x 0.7 = 387.1 opens 387 high.
    // The stored value then becomes 557 / 796, while the panel is still drawn at 0.7.
    const Case cases[] = {
        { "1.5", 1194, 829, 1.5f, 1.5f },
        { "0.7", 557, 387, 557.0f / 796.0f, 0.7f },
        { "2", 1592, 1106, 2.0f, 2.0f },
        { "1", 796, 553, 1.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        storeScaleText (c.stored);
        KivCore processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& kiv = dynamic_cast<KivComponent&> (*editor);
        EXPECT_EQ (kiv.getWidth(), c.width);
        EXPECT_EQ (kiv.getHeight(), c.height);
        EXPECT_EQ ((float) processor.getSettingsStore().getEditorScale(), c.storedAfter);
        EXPECT_EQ ((float) scaleInFile(), c.storedAfter);
        EXPECT_FLOAT_EQ (panelScale (kiv), c.drawnAt);
        EXPECT_FLOAT_EQ (kiv.getKivLookAndFeel().scale, c.drawnAt);
        EXPECT_EQ (kiv.getPanel().getBounds(), juce::Rectangle<int> (0, 0, 796, 553));
        // The constrainer keeps the opening width over height, for example 1194 / 829 at 1.5.
        EXPECT_DOUBLE_EQ (kiv.getSizeConstrainer().getFixedAspectRatio(), (float) c.width / (float) c.height);
    }

    // Every width the editor stores opens at that width again, and stores
    // what it held: a float a little below some widths' exact ratio does not
    // lose a pixel at each opening.
    for (int width = KivComponent::minimumSize; width <= KivComponent::maximumSize; ++width)
        ASSERT_EQ (KivComponent::openingSize ((float) width / 796.0f, 796), width);
    // Stores 1009 / 796 worked out in float and widened to double, in var's text form. Opening
    // must give 1009 again and leave that same text in the file, so repeated openings do not
    // drift.
    const auto stored = juce::var ((double) (1009.0f / 796.0f)).toString();
    storeScaleText (stored);
    KivCore processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    EXPECT_EQ (editor->getWidth(), 1009);
    EXPECT_TRUE (processor.getSettingsStore().getSettingsFile().loadFileAsString().contains (stored));
}

TEST_F (Editor, StoredScalesThatGiveNoUsableSize)
{
    struct Case
    {
        double stored;
        float opensAt;
    };
    // Values that are not finite, zero or negative fall back to 1. The others are clamped so the
    // smaller side is at least 300 and the larger at most 2000. 0.1 gives the height 300 over 553,
    // 50 gives the width 2000 over 796, and 0.8 (637 by 442) is inside the limits and kept.
    const Case cases[] = {
        { std::numeric_limits<double>::quiet_NaN(), 1.0f },
        { std::numeric_limits<double>::infinity(), 1.0f },
        { -std::numeric_limits<double>::infinity(), 1.0f },
        { 0.0, 1.0f },
        { -1.5, 1.0f },
        { 0.1, 300.0f / 553.0f },
        { 50.0, 2000.0f / 796.0f },
        { 0.8, 0.8f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KivComponent::openingScale (c.stored), c.opensAt) << c.stored;

    // Through the settings file, sizes stay within 300 to 2000 on both sides.
    for (const char* text : { "0.1", "50", "-3", "0", "nonsense" })
    {
        SCOPED_TRACE (text);
        // One of the texts is no number at all; each must still open inside the limits at the
        // panel's aspect ratio.
        storeScaleText (text);
        KivCore processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        EXPECT_GE (editor->getWidth(), 300);
        EXPECT_GE (editor->getHeight(), 300);
        EXPECT_LE (editor->getWidth(), 2000);
        EXPECT_LE (editor->getHeight(), 2000);
        EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 796.0 / 553.0, 0.01);
    }
}

TEST_F (Editor, DraggingTheCornerScalesThePanelAndStoresTheScale)
{
    {
        auto editor = open();
        // Dragging by exactly the panel's size doubles it, and the resizer follows to stay 16
        // pixels in from the new corner.
        dragCornerBy (*editor, 796.0f, 553.0f);
        EXPECT_EQ (editor->getWidth(), 1592);
        EXPECT_EQ (editor->getHeight(), 1106);
        EXPECT_EQ (scaleInFile(), 2.0);
        EXPECT_FLOAT_EQ (panelScale (*editor), 2.0f);
        EXPECT_FLOAT_EQ (editor->getKivLookAndFeel().scale, 2.0f);
        EXPECT_EQ (editor->getResizer().getBounds(), juce::Rectangle<int> (1576, 1090, 16, 16));
    }
    // A second editor from the same processor, opened after the first is destroyed, comes up at
    // the stored scale of 2.
    auto reopened = open();
    EXPECT_EQ (reopened->getWidth(), 1592);
    EXPECT_EQ (reopened->getHeight(), 1106);
}

TEST_F (Editor, DraggingKeepsTheRatioWithinTheLimits)
{
    auto editor = open();
    const double ratio = 796.0 / 553.0;

    struct Case
    {
        float dx, dy;
    };
    // The drags build on one another on the same editor. They push past both limits, move along
    // one axis only, or move the axes in opposite directions. After each one the size must stay
    // within the limits and the ratio, and the stored and drawn scales must equal width over 796.
    const Case cases[] = { { 5000.0f, 5000.0f }, { -5000.0f, -5000.0f }, { 400.0f, 0.0f },
                           { 0.0f, 300.0f },     { -100.0f, 200.0f },    { 3000.0f, -400.0f } };
    for (const auto& c : cases)
    {
        dragCornerBy (*editor, c.dx, c.dy);
        const int w = editor->getWidth(), h = editor->getHeight();
        SCOPED_TRACE (juce::String (c.dx) + ", " + juce::String (c.dy) + " gives " + juce::String (w) + " x " +
                      juce::String (h));
        EXPECT_GE (juce::jmin (w, h), 300);
        EXPECT_LE (juce::jmax (w, h), 2000);
        // The tolerance allows for width and height each being a whole number of pixels.
        EXPECT_NEAR ((double) w / h, ratio, 0.005);
        EXPECT_FLOAT_EQ ((float) scaleInFile(), (float) w / 796.0f);
        EXPECT_FLOAT_EQ (panelScale (*editor), (float) w / 796.0f);
    }

    // At the limits the wider side stops at 2000 and the narrower side at 300, so the width is
    // checked at the top and the height at the bottom, since 796 is more than 553.
    dragCornerBy (*editor, 5000.0f, 5000.0f);
    EXPECT_EQ (editor->getWidth(), 2000);
    dragCornerBy (*editor, -5000.0f, -5000.0f);
    EXPECT_EQ (editor->getHeight(), 300);
}

TEST_F (Editor, RestoringTheOriginalSize)
{
    storeScaleText ("1.5");
    auto editor = open();
    // The store is set back to 1 before the resize, and the resize to 796 by 553 must still leave
    // 1 in the file, an unscaled panel and the resizer back at 780, 537.
    core().getSettingsStore().setEditorScale (1.0f);
    editor->setSize (796, 553);
    EXPECT_EQ (scaleInFile(), 1.0);
    EXPECT_FLOAT_EQ (panelScale (*editor), 1.0f);
    EXPECT_EQ (editor->getResizer().getBounds(), juce::Rectangle<int> (780, 537, 16, 16));
}

TEST_F (Editor, StoringTheScaleKeepsTheOtherSettings)
{
    // This is set through the processor's own store, while the block below writes to the same file
    // through a second PropertiesFile the store does not know of.
    core().getSettingsStore().setMidiProgramChangeDisabled (true);
    // Another instance, of whatever format, chose a preset folder meanwhile.
    {
        juce::PropertiesFile::Options options;
        juce::PropertiesFile other (settingsFile(), options);
        other.setValue ("presetDirectory", "/elsewhere/");
        other.saveIfNeeded();
    }
    auto editor = open();
    // Storing the scale on this drag must keep the flag set earlier and the other writer's folder,
    // both checked below.
    dragCornerBy (*editor, 100.0f, 100.0f);

    juce::PropertiesFile::Options options;
    juce::PropertiesFile file (settingsFile(), options);
    EXPECT_EQ (file.getValue ("midiprogramchangedisabled"), "true");
    EXPECT_EQ (file.getValue ("presetDirectory"), "/elsewhere/");
    EXPECT_FLOAT_EQ ((float) file.getDoubleValue ("scale"), (float) editor->getWidth() / 796.0f);
}

TEST_F (Editor, InstallsItsLookAndFeelWithItsColours)
{
    auto editor = open();
    auto& lookAndFeel = editor->getKivLookAndFeel();
    // Opening makes the editor's look-and-feel the default and the panel's, taking the place of
    // the one the test environment installed.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &lookAndFeel);
    EXPECT_EQ (&editor->getPanel().getLookAndFeel(), &lookAndFeel);

    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), juce::Colour (0x99a0a0a0));
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff989898));
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::textColourId), juce::Colour (0xff121212));
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0x7f000000));

    juce::Label label;
    // A new label with no colour set gets its text colour from the default look-and-feel.
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0x99a0a0a0))
        << "a label without a colour of its own";
}

TEST_F (Editor, ClosingTheNewerOfTwoEditorsHandsTheDefaultToTheOther)
{
    // Taken before any editor opens, so the end can check that the default returns to it.
    auto& before = juce::LookAndFeel::getDefaultLookAndFeel();
    auto first = open();
    KivCore secondProcessor;
    std::unique_ptr<juce::AudioProcessorEditor> second (secondProcessor.createEditorIfNeeded());
    auto& secondLookAndFeel = dynamic_cast<KivComponent&> (*second).getKivLookAndFeel();
    // The newer editor's look-and-feel becomes the default. Closing in reverse order hands the
    // default back to the first editor's look-and-feel and then to the one from before.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &secondLookAndFeel);
    EXPECT_EQ (&first->getPanel().getLookAndFeel(), &first->getKivLookAndFeel()) << "each editor keeps its own";

    second.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first->getKivLookAndFeel());
    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &before);
}

TEST_F (Editor, OpeningChangesNoParameter)
{
    auto& processor = core();
    // Two parameters are touched first, so the values and the last-touched index are not all at
    // their starting state. Opening must change neither.
    processor.setParameter (filtercutoff, 0.3f);
    processor.setParameter (lfowaveform, 0.25f);
    const int lastTouched = processor.getLastTouchedParameter();
    std::vector<float> values;
    for (int i = 0; i < numParameters; ++i)
        values.push_back (processor.getParameter (i));

    auto editor = open();
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (processor.getParameter (i), values[(size_t) i]) << i;
    EXPECT_EQ (processor.getLastTouchedParameter(), lastTouched);
}

TEST_F (Editor, DrawsThePanelAtItsScale)
{
    const juce::Colour background (KivScalableComponent::backgroundColour);
    for (const char* stored : { "1", "1.5", "0.7" })
    {
        SCOPED_TRACE (stored);
        storeScaleText (stored);
        KivCore processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        const ComponentImage image (*editor);
        image.saveForReview (juce::String ("editor-at-") + stored);
        const int w = editor->getWidth(), h = editor->getHeight();
        const float scale = (float) w / 796.0f;
        // Maps a point in panel coordinates to image pixels by scaling and truncating: at 1.5 the
        // title bar point 30, 215 is read at 45, 322.
        const auto at = [&] (float x, float y) { return image.at ((int) (x * scale), (int) (y * scale)); };
        // The panel covers the whole window at its scale; the corner shows its grip.
        EXPECT_EQ (image.at (1, 1), background);
        EXPECT_EQ (at (8.0f, 276.0f), background);
        EXPECT_EQ (at (30.0f, 215.0f), juce::Colour (0xffafaf9b)) << "the master section's title bar";
        EXPECT_EQ (at (770.0f, 545.0f), background);
        EXPECT_EQ (image.at (w - 20, h - 2), background);
        // The bottom right 16 by 16 square is where the resizer sits, and it must hold at least
        // one pixel unlike the background.
        EXPECT_TRUE (image.differsFrom (background, { w - 16, h - 16, 16, 16 }));
    }
}

TEST_F (Editor, OpensAndClosesFiftyTimesInOneInstanceOnTheDesktop)
{
    auto& processor = core();
    auto& defaultBefore = juce::LookAndFeel::getDefaultLookAndFeel();
    for (int i = 0; i < 50; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_EQ (processor.getActiveEditor(), editor.get());
        // Each cycle shows the editor in a real window and runs the message loop for 10 ms before
        // closing it. After every cycle there must be no active editor, and the default
        // look-and-feel must be the one from before.
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_TRUE (editor->isShowing());
        editor.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &defaultBefore);
    }
}
