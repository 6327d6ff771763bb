#include "ProcessorHarness.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Waits on another thread's work, for at most the given time.
template <typename Condition> void waitUntil (Condition condition, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (1);
}

// Handles messages until nothing is queued or in flight any more.
template <typename Count> void runMessageLoopUntilQuiet (AutomationNotifier& notifier, Count count)
{
    auto last = count();
    for (int round = 0; round < 500; ++round)
    {
        runMessageLoop (40);
        const auto now = count();
        if (now == last && notifier.getPendingCount() == 0)
            return;
        last = now;
    }
}

void writePresets (const juce::File& folder, int count)
{
    folder.deleteRecursively();
    folder.createDirectory();
    for (int i = 0; i < count; ++i)
        folder.getChildFile ("p" + juce::String (i) + ".psorvikx")
            .replaceWithText ("<kiv><programs><program filtercutoff=\"0." + juce::String (i + 1) +
                              "\" volume=\"0.25\"/></programs></kiv>");
}

struct RecordingListener : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.emplace_back (index, value);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<std::pair<int, float>> changes;
};
} // namespace

TEST (AutomationNotifier, LearnedControllersReachTheHostInOrder)
{
    ProcessorHarness harness;
    auto& core = harness.core();
    RecordingListener host;
    core.addListener (&host);
    core.getProgram().setMidiMapEntry (20, filtercutoff);

    // 250 moves in one block: the first 200 are kept, the rest dropped.
    for (int i = 0; i < 250; ++i)
        harness.event (i, juce::MidiMessage::controllerEvent (1, 20, i % 128));
    harness.render (256);
    EXPECT_EQ (core.getNotifier().getThreadName(), "Midi Controller Notifications");

    runMessageLoop (200);
    EXPECT_EQ (core.getNotifier().getPendingCount(), 0);
    ASSERT_EQ (host.changes.size(), 200u);
    EXPECT_EQ (host.changes.front(), std::make_pair ((int) filtercutoff, 0.0f));
    EXPECT_EQ (core.getParameter (filtercutoff), (199 % 128) / 127.0f);
    core.removeListener (&host);
}

TEST (AutomationNotifier, ProgramChangeLoadsBeforeLaterControllers)
{
    ProcessorHarness harness;
    auto& core = harness.core();
    writePresets (juce::File (core.getPresetDirectory()), 3);

    core.getProgram().setMidiMapEntry (7, volume);
    harness.event (0, juce::MidiMessage::programChange (1, 2));
    harness.event (1, juce::MidiMessage::controllerEvent (1, 7, 127));
    harness.render (4);
    runMessageLoop (200);
    EXPECT_EQ (core.getCurrentProgramName(), "p2");
    EXPECT_EQ (core.getParameter (filtercutoff), 0.3f);
    EXPECT_EQ (core.getParameter (volume), 1.0f);

    // A number beyond the list loads nothing; disabled program changes are dropped.
    harness.event (4, juce::MidiMessage::programChange (1, 9));
    harness.render (1);
    runMessageLoop (100);
    EXPECT_EQ (core.getCurrentProgramName(), "p2");
    core.getSettingsStore().setMidiProgramChangeDisabled (true);
    harness.event (5, juce::MidiMessage::programChange (1, 0));
    harness.render (1);
    EXPECT_EQ (core.getNotifier().getPendingCount(), 0);
}

// A storm of program changes: only the newest waits to be loaded, so the
// preset folder is not walked once for every change, and the newest wins.
TEST (AutomationNotifier, ProgramChangeStormLoadsTheNewestOnce)
{
    ProcessorHarness harness;
    auto& core = harness.core();
    writePresets (juce::File (core.getPresetDirectory()), 3);
    core.getSettingsStore().setMidiProgramChangeDisabled (false);
    RecordingListener host;
    core.addListener (&host);

    for (int i = 0; i < 128; ++i)
        harness.event (i, juce::MidiMessage::programChange (1, (i + 1) % 3));
    harness.render (256);
    runMessageLoopUntilQuiet (core.getNotifier(), [&] { return host.changes.size(); });

    // Each load announces every parameter twice.
    const auto loads = std::count_if (host.changes.begin(), host.changes.end(),
                                      [] (const auto& change) { return change.first == dcolfovalue; });
    EXPECT_EQ (loads, 2);
    EXPECT_EQ (core.getCurrentProgramName(), "p2");
    core.removeListener (&host);
}

// While the message thread is busy, the notifier posts nothing more until
// what it posted has been handled, so the message queue stays bounded.
TEST (AutomationNotifier, MessageQueueStaysBoundedWhileTheMessageThreadIsBusy)
{
    ProcessorHarness harness;
    auto& core = harness.core();
    core.getProgram().setMidiMapEntry (20, filtercutoff);
    RecordingListener host;
    core.addListener (&host);

    constexpr int rounds = 5;
    for (int round = 0; round < rounds; ++round)
    {
        for (int i = 0; i < AutomationNotifier::capacity; ++i)
            harness.event (round * 256 + i, juce::MidiMessage::controllerEvent (1, 20, i % 128));
        harness.render (256);
        waitUntil ([&] { return core.getNotifier().getPendingCount() == 0; }, 100);
    }
    runMessageLoopUntilQuiet (core.getNotifier(), [&] { return host.changes.size(); });

    // What was posted before the message thread ran, and what was queued meanwhile.
    EXPECT_EQ (host.changes.size(), 2u * AutomationNotifier::capacity);
    core.removeListener (&host);
}

TEST (AutomationNotifier, DestroyingWithMessagesInFlightIsSafe)
{
    for (int round = 0; round < 5; ++round)
    {
        auto harness = std::make_unique<ProcessorHarness>();
        harness->core().getProgram().setMidiMapEntry (20, filtercutoff);
        for (int i = 0; i < 50; ++i)
            harness->event (i, juce::MidiMessage::controllerEvent (1, 20, i));
        harness->render (64);
        juce::Thread::sleep (30);
        harness.reset();
        runMessageLoop (30);
    }
    SUCCEED();
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
