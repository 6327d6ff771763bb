#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
constexpr juce::uint32 limitMs = 20000; // generous: a loaded machine may be slow, a broken one never gets there

// Waits, with the message loop running or not, until the condition holds;
// false when it did not within the limit.
bool waitUntil (const std::function<bool()>& condition, bool runMessageLoop, juce::uint32 limit = limitMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + limit;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        if (runMessageLoop)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        else
            juce::Thread::sleep (1);
    }
    return true;
}

// Handles every message posted so far: the queue is first in, first out, so a
// message posted now is handled after all of them.
bool handlePostedMessages()
{
    auto handled = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([handled] { *handled = true; });
    return waitUntil ([handled] { return *handled; }, true);
}

// Handles messages until the notifier has posted every queued record (it
// posts more only once those it posted before are handled), then the rest.
bool deliverQueuedChanges (KivCore& core)
{
    return waitUntil ([&] { return core.getNotifier().getPendingCount() == 0; }, true) && handlePostedMessages();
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

// Counts the messages that reach it.
struct CountingCore : public KivCore
{
    void handleMessage (const juce::Message& message) override
    {
        ++handled;
        KivCore::handleMessage (message);
    }

    static int handled;
};
int CountingCore::handled = 0;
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

    ASSERT_TRUE (deliverQueuedChanges (core));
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
    ASSERT_TRUE (deliverQueuedChanges (core));
    EXPECT_EQ (core.getCurrentProgramName(), "p2");
    EXPECT_EQ (core.getParameter (filtercutoff), 0.3f);
    EXPECT_EQ (core.getParameter (volume), 1.0f);

    // A number beyond the list loads nothing; disabled program changes are dropped.
    harness.event (4, juce::MidiMessage::programChange (1, 9));
    harness.render (1);
    ASSERT_TRUE (deliverQueuedChanges (core));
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
    ASSERT_TRUE (deliverQueuedChanges (core));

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
        // The first round is posted at once; the next stays queued for five of the
        // notifier's periods and more, while the first waits to be handled.
        const auto posted = [&] { return core.getNotifier().getPendingCount() == 0; };
        if (round == 0)
            ASSERT_TRUE (waitUntil (posted, false));
        else
            EXPECT_FALSE (waitUntil (posted, false, 5 * AutomationNotifier::periodMs)) << round;
    }
    ASSERT_TRUE (deliverQueuedChanges (core));

    // What was posted before the message thread ran, and what was queued meanwhile.
    EXPECT_EQ (host.changes.size(), 2u * AutomationNotifier::capacity);
    core.removeListener (&host);
}

// Changes posted to a processor that is then destroyed never reach it; kept
// alive, it handles every one.
TEST (AutomationNotifier, NothingIsHandledAfterDestruction)
{
    for (const bool destroy : { true, false, true, true })
    {
        SCOPED_TRACE (destroy ? "destroyed" : "kept");
        CountingCore::handled = 0;
        auto core = std::make_unique<CountingCore>();
        core->setRateAndBufferSizeDetails (44100.0, 64);
        core->getProgram().setMidiMapEntry (20, filtercutoff);

        juce::MidiBuffer midi;
        for (int i = 0; i < 50; ++i)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, i), i);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        core->processBlock (buffer, midi);

        // Posted, and none handled yet: the message loop has not run.
        ASSERT_TRUE (waitUntil ([&] { return core->getNotifier().getPendingCount() == 0; }, false));
        EXPECT_EQ (CountingCore::handled, 0);

        if (destroy)
            core.reset();
        ASSERT_TRUE (handlePostedMessages());
        EXPECT_EQ (CountingCore::handled, destroy ? 0 : 50);
    }
}

// Switching one sync source on switches the others off; the host learns of
// each one that was on, from the message thread, with its new value.
TEST (AutomationNotifier, ClearedSyncSourcesAreAnnouncedToTheHost)
{
    ProcessorHarness harness;
    auto& core = harness.core();
    RecordingListener host;
    core.addListener (&host);

    const auto announced = [&]
    {
        host.changes.clear();
        core.getNotifier().postAnnouncements();
        EXPECT_TRUE (handlePostedMessages());
        return host.changes;
    };

    core.setParameter (hostsync, 1.0f);
    EXPECT_TRUE (announced().empty()) << "the others were off already";

    core.setParameter (midiclocksync, 0.7f);
    EXPECT_EQ (announced(), (std::vector<std::pair<int, float>> { { hostsync, 0.0f } }));

    core.setParameter (hostsync, 0.2f);
    core.setParameter (miditriggerarp16sync, 1.0f);
    EXPECT_EQ (announced(), (std::vector<std::pair<int, float>> { { midiclocksync, 0.0f }, { hostsync, 0.0f } }));
    EXPECT_EQ (core.getParameter (miditriggerarp16sync), 1.0f);
    core.removeListener (&host);
}

// A host that destroys the processor on a thread of its own while the
// message thread is in the middle of the processor's change broadcast: the
// destruction waits until the broadcast is over, so nothing of it runs on a
// processor that is gone.
TEST (ChangeRelay, DestructionOffTheMessageThreadWaitsForABroadcastInProgress)
{
    struct Listener : public juce::ChangeListener
    {
        std::function<void()> heard;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { heard(); }
    } listener;

    auto core = std::make_unique<KivCore>();
    juce::WaitableEvent destroyed;
    std::thread host;
    int broadcasts = 0;
    listener.heard = [&]
    {
        if (++broadcasts > 1)
            return;
        host = std::thread (
            [&]
            {
                core.reset();
                destroyed.signal();
            });
        EXPECT_FALSE (destroyed.wait (500)) << "the processor went while its broadcast went on";
    };
    core->addChangeListener (&listener);
    core->setParameter (filtercutoff, 0.3f);

    ASSERT_TRUE (waitUntil ([&] { return broadcasts > 0; }, true));
    host.join();
    EXPECT_TRUE (destroyed.wait (0));
    EXPECT_TRUE (handlePostedMessages());
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
