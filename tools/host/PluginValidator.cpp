/*
 * Puts a loaded plug-in through a fixed series of stress phases and throws ValidationFailure at
 * the first misbehaviour, which run turns into a failure message ending with the seed. Random
 * choices here come from random, seeded from settings.seed, so a seed repeats a run. shared ties
 * that random, the counters, the level check, the raw-MIDI flag, the injected fault and the
 * current stage text to every ValidatedInstance that create makes; enter updates that stage, which
 * starts every failure message. run goes through many instances created and destroyed, every rate
 * and block size, a long random run with state round trips, bypass checks and silence checks after
 * "Panic"; summarise then reports the counts and levels.
 */
#include "PluginValidator.h"

#include "SettledWait.h"
#include "StateDamage.h"
#include "ValidationFailure.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
// All six rates are paired with all six block sizes in changeRatesAndBlockSizes; a block size of 0
// prepares for zero-length calls.
const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
const int blockSizes[] = { 0, 1, 17, 64, 512, 4096 };

// Counts of calls and events that shape the phases; the rates are per second of rendered audio.
constexpr int cycledInstances = 30;
constexpr int randomRunBlockSize = 512;
constexpr double midiEventsPerSecond = 300.0;
constexpr double parameterSetsPerSecond = 40.0;
constexpr double secondsPerPreparation = 0.25;
constexpr int maxCallsPerPreparation = 2000;
constexpr int zeroLengthCalls = 16;
constexpr int transportEvery = 250;
constexpr int messagesEvery = 64;
constexpr int roundTripsInRandomRun = 12;

// Bypassed output may differ from the input by at most 1e-6 per sample; after bypass, at least one
// sample must differ by more than 1e-3.
constexpr int bypassBlocks = 16;
constexpr int afterBypassBlocks = 8;
constexpr float passThroughTolerance = 1.0e-6f;
constexpr float playingDifference = 1.0e-3f;

// The held chord must reach -40 dBFS RMS within half a second before its decay is judged.
constexpr double chordSeconds = 0.5;
constexpr double chordMinimumDb = -40.0;
constexpr double decaySeconds = 3.0;
// The master high-pass at its lowest "HP Filter" setting keeps a step (voices
// cut off mid-wave) for 10000 samples per neper (0.00087 dB per sample) at
// any rate; 150000 samples take the loudest output (+31 dBFS) down by 130 dB.
constexpr int highPassDecaySamples = 150000;
// Silence is judged over the last half second of the decay.
constexpr double tailSeconds = 0.5;

int decaySamples (double rate)
{
    // The longer of three seconds and the high-pass decay: at 48000 Hz 144000 samples lose to
    // 150000, at 96000 Hz 288000 are used.
    return juce::jmax ((int) (decaySeconds * rate), highPassDecaySamples);
}

double toDecibels (double gain)
{
    // A floor of -300 dB keeps an all-zero signal from giving minus infinity.
    return juce::Decibels::gainToDecibels (gain, -300.0);
}

juce::String formatDecibels (double db)
{
    return juce::String (db, 1);
}

// RMS and peak over the last numSamples of every channel.
std::pair<double, double> measureEnd (const juce::AudioBuffer<float>& audio, int numSamples)
{
    // A buffer shorter than numSamples is measured whole.
    const int start = juce::jmax (0, audio.getNumSamples() - numSamples);
    const int length = audio.getNumSamples() - start;
    double sum = 0.0;
    double peak = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        const float* samples = audio.getReadPointer (ch, start);
        for (int i = 0; i < length; ++i)
        {
            sum += (double) samples[i] * samples[i];
            peak = juce::jmax (peak, (double) std::abs (samples[i]));
        }
    }
    // Clamped to 1 so an empty buffer gives -300 dB instead of dividing by zero; two channels of
    // 24000 samples count 48000 values.
    const double count = juce::jmax (1.0, (double) length * audio.getNumChannels());
    return { toDecibels (std::sqrt (sum / count)), toDecibels (peak) };
}
} // namespace

// rawMidi starts false and is set in run once the format is known; stage starts empty.
PluginValidator::PluginValidator (PluginLoader& l, const Settings& s, std::function<void (const juce::String&)> logger)
    : loader (l), settings (s), log (std::move (logger)),
      random (s.seed), shared { random, counts, check, false, s.injectedFault, {} }
{
}

void PluginValidator::enter (const char* phase, const juce::String& detail)
{
    // watchdog exists only while run is going, so calls outside it only set the stage.
    if (watchdog != nullptr)
        watchdog->setStage (phase);
    shared.stage = juce::String (phase) + detail;
}

void PluginValidator::pumpMessages (int milliseconds)
{
    // Hosts deliver asynchronous changes (MIDI-learned controllers, program
    // changes, restarts) on their message thread; this host's is this thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

std::unique_ptr<ValidatedInstance> PluginValidator::create (double sampleRate, int blockSize)
{
    juce::String error;
    auto instance = loader.createInstance (sampleRate, blockSize, error);
    // The message starts with the stage, e.g. "instances 4 of 30: no instance was made: ...".
    if (instance == nullptr)
        throw ValidationFailure (shared.stage + ": no instance was made: " + error);
    return std::make_unique<ValidatedInstance> (std::move (instance), shared);
}

bool PluginValidator::run (juce::String& failure)
{
    // The watchdog lives for this run only and is reset on the passing and the failing exit alike.
    watchdog =
        std::make_unique<ValidationWatchdog> (settings.timeLimitSeconds, settings.seed, settings.timeLimitExitCode);
    formatName = loader.getDescription().pluginFormatName;
    // Set for LV2 targets only; every instance sees it through shared.
    shared.rawMidi = formatName == "LV2";
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // Each phase sets the stage and logs the seconds since the run started, to two decimals.
    const auto phase = [&] (const char* name)
    {
        enter (name);
        log ("phase\t" + juce::String (name) + "\t" +
             juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 2) + " s");
    };

    try
    {
        phase ("instances");
        cycleInstances();

        // This one instance goes through the rates, random, bypass and panic phases, each starting
        // from the state the last one left.
        auto instance = create (48000.0, randomRunBlockSize);
        phase ("rates");
        changeRatesAndBlockSizes (*instance);
        phase ("random");
        playRandomly (*instance);
        phase ("bypass");
        bypass (*instance);
        phase ("panic");
        decayAfterPanic (*instance, false);
        decayAfterPanic (*instance, true);
        // The arpeggio check builds its own instance at this instance's current rate and block
        // size, clamped to at least one sample.
        if (settings.arpeggioAfterPanic)
            arpeggioAfterPanic (instance->getSampleRate(), juce::jmax (1, instance->getMaxBlockSize()));

        phase ("closing");
        // Released before it is destroyed, then the message loop runs so that work the plug-in
        // queued while closing is handled here.
        instance->release();
        instance.reset();
        pumpMessages (20);
    }
    catch (const ValidationFailure& e)
    {
        // The seed is appended so the failing run can be repeated exactly.
        failure = juce::String (e.what()) + " (seed " + juce::String (settings.seed) + ")";
        watchdog.reset();
        return false;
    }

    watchdog.reset();
    return true;
}

//==============================================================================
ValidatedInstance::Block PluginValidator::randomBlock (int maxBlockSize)
{
    // Most calls fill the prepared size; hosts also send shorter ones.
    ValidatedInstance::Block block;
    // One call in five gets a random length from 0 up to and including maxBlockSize; with 512 that
    // is 0 to 512.
    block.numSamples = random.nextInt (5) == 0 ? random.nextInt (maxBlockSize + 1) : maxBlockSize;
    block.midiEventsPerSecond = midiEventsPerSecond;
    block.parameterSetsPerSecond = parameterSetsPerSecond;
    block.allowSplit = true;
    return block;
}

void PluginValidator::renderRandomBlocks (ValidatedInstance& instance, int count, int blockSize)
{
    for (int i = 0; i < count; ++i)
        instance.render (randomBlock (blockSize));
}

void PluginValidator::renderQuietly (ValidatedInstance& instance, int numSamples, juce::AudioBuffer<float>& into)
{
    // Clamped to 1 so the loop moves on after a preparation with block size 0.
    const int blockSize = juce::jmax (1, instance.getMaxBlockSize());
    into.setSize (2, numSamples);
    for (int start = 0; start < numSamples; start += blockSize)
    {
        ValidatedInstance::Block block;
        // The last block takes what is left: 1000 samples at 512 render as 512 then 488.
        block.numSamples = juce::jmin (blockSize, numSamples - start);
        instance.render (block);
        for (int ch = 0; ch < 2; ++ch)
            into.copyFrom (ch, start, instance.getOutput(), ch, 0, block.numSamples);
    }
}

//==============================================================================
void PluginValidator::cycleInstances()
{
    // Cycled instances that play render only at these sizes.
    const int renderedBlockSizes[] = { 64, 512, 4096 };
    std::vector<std::unique_ptr<ValidatedInstance>> alive;

    for (int i = 0; i < cycledInstances; ++i)
    {
        const double rate = sampleRates[random.nextInt (juce::numElementsInArray (sampleRates))];
        const int blockSize = renderedBlockSizes[random.nextInt (juce::numElementsInArray (renderedBlockSizes))];
        enter ("instances", " " + juce::String (i + 1) + " of " + juce::String (cycledInstances));
        auto instance = create (rate, blockSize);

        // One instance in three is prepared and played; the others are destroyed unprepared.
        if (random.nextInt (3) == 0)
        {
            instance->prepare (rate, blockSize, true);
            instance->setTransport (random.nextBool() ? 0.0 : 120.0);
            instance->holdNotes (3);
            renderRandomBlocks (*instance, 4 + random.nextInt (12), blockSize);
            // Hosts also destroy instances they never released.
            if (random.nextBool())
                instance->release();
        }
        alive.push_back (std::move (instance));

        // Up to three alive at once, destroyed in any order.
        const auto keep = (size_t) random.nextInt (3);
        while (alive.size() > keep)
            alive.erase (alive.begin() + random.nextInt ((int) alive.size()));

        if (random.nextInt (4) == 0)
            pumpMessages (1);
    }
}

void PluginValidator::changeRatesAndBlockSizes (ValidatedInstance& instance)
{
    // Six rates by six sizes give 36 settings, shuffled in place by a Fisher–Yates pass.
    std::vector<std::pair<double, int>> settingsList;
    for (const auto rate : sampleRates)
        for (const int blockSize : blockSizes)
            settingsList.emplace_back (rate, blockSize);
    for (int i = (int) settingsList.size() - 1; i > 0; --i)
        std::swap (settingsList[(size_t) i], settingsList[(size_t) random.nextInt (i + 1)]);

    for (const auto& [rate, blockSize] : settingsList)
    {
        enter ("rates", " " + juce::String (rate, 0) + " Hz, block " + juce::String (blockSize));

        // Notes sound across the change.
        if (instance.isPrepared() && instance.getMaxBlockSize() > 0)
        {
            instance.holdNotes (3);
            ValidatedInstance::Block block;
            block.numSamples = instance.getMaxBlockSize();
            instance.render (block);
        }

        // The last argument is true three times in four.
        instance.prepare (rate, blockSize, random.nextInt (4) != 0);
        if (random.nextInt (3) == 0)
            instance.setTransport (random.nextInt (3) == 0 ? 0.0 : 40.0 + random.nextInt (200));

        // Renders about a quarter second per setting, clamped to 8 to 2000 calls: 48000 Hz at 64
        // gives ceil(187.5) = 188, 22050 Hz at 4096 gives 2 and is raised to 8, 192000 Hz at 1 is
        // cut to 2000.
        const int calls = blockSize == 0 ? zeroLengthCalls
                                         : juce::jlimit (8, maxCallsPerPreparation,
                                                         (int) std::ceil (secondsPerPreparation * rate / blockSize));
        renderRandomBlocks (instance, calls, blockSize);
    }
}

void PluginValidator::playRandomly (ValidatedInstance& instance)
{
    const double rate = sampleRates[random.nextInt (juce::numElementsInArray (sampleRates))];
    enter ("random", " " + juce::String (rate, 0) + " Hz");
    instance.prepare (rate, randomRunBlockSize, true);

    // Spaces the round trips so about twelve fit: 1300 blocks give every 100, at blocks 100 to
    // 1200; fewer than 13 blocks give every block.
    const int roundTripEvery = juce::jmax (1, settings.blocks / (roundTripsInRandomRun + 1));
    for (int b = 0; b < settings.blocks; ++b)
    {
        enter ("random", " " + juce::String (rate, 0) + " Hz");
        if (b % transportEvery == 0)
        {
            // No transport, a usual tempo, or the ends of what hosts allow.
            const int pick = random.nextInt (6);
            // Pick 0 gives no transport, pick 1 a tempo of 1 or 999, picks 2 to 5 a tempo from 30
            // to 299; every 250 blocks, non-realtime is turned on one time in four.
            instance.setTransport (pick == 0   ? 0.0
                                   : pick == 1 ? (random.nextBool() ? 1.0 : 999.0)
                                               : 30.0 + random.nextInt (270));
            instance.setNonRealtime (random.nextInt (4) == 0);
        }
        if (b % messagesEvery == messagesEvery - 1)
            pumpMessages (1);

        if (b > 0 && b % roundTripEvery == 0)
        {
            // Cycles through the three kinds: the first round trip goes into a fresh instance, the
            // second loads damaged state, the third restores in place, and so on.
            switch ((b / roundTripEvery) % 3)
            {
                case 0: roundTripInPlace (instance); break;
                case 1: roundTripIntoFreshInstance (instance); break;
                default: loadDamagedState (instance); break;
            }
            // The round trips set their own stage, so it is set back before the random block.
            enter ("random", " " + juce::String (rate, 0) + " Hz");
        }

        instance.render (randomBlock (randomRunBlockSize));
    }
    // Later phases run in realtime mode whatever the last pick was.
    instance.setNonRealtime (false);
}

//==============================================================================
void PluginValidator::requireSameState (const juce::MemoryBlock& expected, const juce::MemoryBlock& actual,
                                        const juce::String& what)
{
    if (expected == actual)
        return;

    // first ends at the first differing byte, or at the shorter size when one state is a prefix of
    // the other.
    size_t first = 0;
    const auto* a = static_cast<const char*> (expected.getData());
    const auto* b = static_cast<const char*> (actual.getData());
    while (first < expected.getSize() && first < actual.getSize() && a[first] == b[first])
        ++first;
    throw ValidationFailure (shared.stage + ": " + what + " saves differently: " + juce::String (expected.getSize()) +
                             " bytes before, " + juce::String (actual.getSize()) + " after, first difference at byte " +
                             juce::String ((juce::int64) first));
}

void PluginValidator::waitForDeferredChanges (ValidatedInstance& instance)
{
    // Loading a program can take the plug-in's message thread a while; the
    // state has settled once it stays the same while the plug-in rests.
    juce::String problem;
    // SettledWait::run reads the state again after each sleep; problem says why it gave up, and
    // the failure names it.
    if (! SettledWait::run ([&] { return instance.getState(); },
                            [] { juce::Thread::sleep (SettledWait::checkMilliseconds); }, problem))
        throw ValidationFailure (shared.stage + ": the state after the last MIDI event: " + problem);
}

void PluginValidator::roundTripInPlace (ValidatedInstance& instance)
{
    enter ("state", " restored into the playing instance");
    const int blockSize = instance.getMaxBlockSize();

    // Program changes and learned controllers reach the plug-in's parameters
    // later, from its own message thread: none is sent, and those on their
    // way land first. With "ARP Settings Lock" on, a restore keeps the ARP
    // settings on purpose; with "MIDI Learn" on, controllers change the
    // controller map, and a restore adds the saved map to the one learned:
    // both are switched off once nothing else can switch them on.
    const juce::StringArray keptOff { "ARP Settings Lock", "MIDI Learn" };
    // The order matters: sources of late parameter changes are stopped, notes play, the state must
    // settle, and only then are the two parameters switched off, so nothing lands between saving
    // and comparing.
    instance.holdBack (keptOff);
    instance.sendDeferredChanges (false);
    instance.holdNotes (4);
    renderRandomBlocks (instance, 2, blockSize);
    waitForDeferredChanges (instance);
    for (const auto& name : keptOff)
        instance.setParameter (name, 0.0f);
    renderRandomBlocks (instance, 2, blockSize);

    const auto saved = instance.getState();
    renderRandomBlocks (instance, 8, blockSize); // the sound and the parameters move on
    // After eight blocks of new sound and parameters, restoring and saving again must give the
    // very same bytes.
    instance.setState (saved);
    const auto again = instance.getState();
    requireSameState (saved, again, "the instance given back its own state");
    ++counts.stateRoundTrips;
    // Normal sending resumes only after the comparison.
    instance.holdBack ({});
    instance.sendDeferredChanges (true);

    renderRandomBlocks (instance, 8, blockSize);
}

void PluginValidator::roundTripIntoFreshInstance (ValidatedInstance& instance)
{
    enter ("state", " restored into a fresh instance");
    const double rate = instance.getSampleRate();
    const int blockSize = instance.getMaxBlockSize();

    // Saved while the plug-in's message thread changes no parameter.
    instance.sendDeferredChanges (false);
    instance.holdNotes (4);
    renderRandomBlocks (instance, 2, blockSize);
    waitForDeferredChanges (instance);
    const auto saved = instance.getState();
    instance.sendDeferredChanges (true);

    // Hosts restore state before preparing a new instance, or after.
    auto fresh = create (rate, blockSize);
    // The order is picked at random each time, covering hosts that restore before and after
    // preparing.
    const bool restoreFirst = random.nextBool();
    if (restoreFirst)
        fresh->setState (saved);
    fresh->prepare (rate, blockSize, true);
    if (! restoreFirst)
        fresh->setState (saved);

    const auto again = fresh->getState();
    requireSameState (saved, again, "a fresh instance given the playing instance's state");
    ++counts.stateRoundTrips;

    fresh->holdNotes (4);
    renderRandomBlocks (*fresh, 16, blockSize);
    // The fresh instance is released here and destroyed when it leaves scope.
    fresh->release();
}

void PluginValidator::loadDamagedState (ValidatedInstance& instance)
{
    enter ("state", " damaged");
    const double rate = instance.getSampleRate();
    const int blockSize = instance.getMaxBlockSize();
    const auto saved = instance.getState();

    std::vector<juce::MemoryBlock> damaged;
    // One emptied, one truncated and one flipped copy of the same saved state, loaded one after
    // another into the same fresh instance.
    for (const auto kind : { StateDamage::Kind::emptied, StateDamage::Kind::truncated, StateDamage::Kind::flipped })
        damaged.push_back (StateDamage::apply (saved, kind, random));

    // A damaged state may set any parameter to any value of its range, so it
    // may make the plug-in as loud as any value allows, and what rings on in its
    // filters outlasts even its own state loaded again: here only crashes,
    // hangs and broken MIDI count, in an instance of its own.
    auto fresh = create (rate, blockSize);
    fresh->prepare (rate, blockSize, true);
    for (const auto& state : damaged)
    {
        fresh->setState (state);
        ++counts.damagedStates;
        fresh->holdNotes (4);
        for (int b = 0; b < 8; ++b)
        {
            auto block = randomBlock (blockSize);
            // Audio checks are off for damaged state, as the comment above explains.
            block.checkAudio = false;
            fresh->render (block);
        }
    }
    fresh->release();
}

//==============================================================================
void PluginValidator::requirePassThrough (ValidatedInstance& instance, int numSamples, const juce::String& how)
{
    const auto& in = instance.getInput();
    const auto& out = instance.getOutput();
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // Only the first two channels and the first numSamples samples of each are compared.
            if (std::abs (out.getSample (ch, i) - in.getSample (ch, i)) > passThroughTolerance)
                throw ValidationFailure (shared.stage + ": bypassed through " + how + ", channel " + juce::String (ch) +
                                         " gives " + juce::String (out.getSample (ch, i)) + " at sample " +
                                         juce::String (i) + " for an input of " + juce::String (in.getSample (ch, i)));
        }
    }
}

void PluginValidator::bypass (ValidatedInstance& instance)
{
    const int blockSize = instance.getMaxBlockSize();
    auto* bypassParameter = instance.getBypassParameter();
    // JUCE's hosts switch the plug-in's bypass for processBlockBypassed in
    // VST3, and pass the input through themselves where a format has no
    // bypass; its LV2 host leaves that call to the host's bypass switch.
    const bool callBypasses = bypassParameter == nullptr || formatName == "VST3";

    ValidatedInstance::Block block;
    block.numSamples = blockSize;
    block.midiEventsPerSecond = midiEventsPerSecond;
    block.parameterSetsPerSecond = parameterSetsPerSecond;
    // Noise input makes a plug-in that still passes the input through easy to tell from one that
    // plays.
    block.noiseInput = true;

    const auto playAgain = [&]
    {
        enter ("bypass", ": playing again");
        // A copy, so the bypassed flag of the outer block is left as it is.
        auto playing = block;
        playing.bypassed = false;
        juce::int64 differing = 0;
        for (int b = 0; b < afterBypassBlocks; ++b)
        {
            instance.render (playing);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    differing += std::abs (instance.getOutput().getSample (ch, i) -
                                           instance.getInput().getSample (ch, i)) > playingDifference
                                     ? 1
                                     : 0;
        }
        // Fails only when none of the samples over eight blocks and two channels differs from the
        // input by more than 1e-3.
        if (differing == 0)
            throw ValidationFailure (shared.stage + ": after bypass the output is still the input");
    };

    // A bypassed plug-in passes its MIDI input on too; broken messages sent
    // in would come back out.
    instance.sendBrokenMidi (false);
    enter ("bypass", ": processBlockBypassed");
    instance.holdNotes (4);
    block.bypassed = true;
    for (int b = 0; b < bypassBlocks; ++b)
    {
        instance.render (block);
        if (callBypasses)
            requirePassThrough (instance, blockSize, "processBlockBypassed");
    }
    playAgain();

    if (bypassParameter != nullptr)
    {
        enter ("bypass", ": the host's bypass switch");
        // The host's switch is the bypass parameter at 1, with ordinary, unbypassed process calls;
        // each change is counted as a parameter set.
        bypassParameter->setValueNotifyingHost (1.0f);
        ++counts.parameterSets;
        block.bypassed = false;
        for (int b = 0; b < bypassBlocks; ++b)
        {
            instance.render (block);
            requirePassThrough (instance, blockSize, "the host's bypass switch");
        }
        bypassParameter->setValueNotifyingHost (0.0f);
        ++counts.parameterSets;
        playAgain();
    }
    instance.sendBrokenMidi (true);
}

void PluginValidator::setChordSound (ValidatedInstance& instance)
{
    // A loud chord of a known sound, held by the pedal and by "Voice Hold",
    // with a long release and both choruses.
    const std::pair<const char*, float> patch[] = {
        { "MIDI Learn", 0.0f },       { "ARP Enabled", 0.0f },
        { "Portamento Mode", 0.0f },  { "Portamento", 0.0f },
        { "VCA Mode", 0.0f },         { "Volume", 0.6f },
        { "Attack", 0.0f },           { "Decay", 0.5f },
        { "Sustain", 1.0f },          { "Release", 1.0f },
        { "Cutoff", 1.0f },           { "Resonance", 0.0f },
        { "Filter Env", 0.0f },       { "Filter Modulation", 0.0f },
        { "Filter Keyb", 0.0f },      { "Pitch Wheel Filter", 0.0f },
        { "Pitch Wheel DCO", 0.0f },  { "Velocity Volume", 0.0f },
        { "Velocity Env", 0.0f },     { "DCO LFO", 0.0f },
        { "DCO Saw", 1.0f },          { "DCO Pulse", 0.0f },
        { "DCO Sub", 1.0f },          { "DCO Sub Volume", 1.0f },
        { "DCO Noise Volume", 0.0f }, { "Master Octave Transpose", 0.5f },
        { "Transpose", 0.5f },        { "Master Tune", 0.5f },
        { "Voices", 1.0f },           { "Chorus 1", 1.0f },
        { "Chorus 2", 1.0f },         { "HP Filter", 0.0f },
        { "Voice Hold", 1.0f },
    };
    for (const auto& [name, value] : patch)
        instance.setParameter (name, value);
}

void PluginValidator::decayAfterPanic (ValidatedInstance& instance, bool fromHeldChord)
{
    enter ("panic", fromHeldChord ? " after a held chord" : " from the random run's state");
    const double rate = instance.getSampleRate();
    juce::AudioBuffer<float> audio;

    // Changes still on their way (learned controllers, program changes) land first.
    instance.setTransport (0.0);
    renderQuietly (instance, juce::jmax (1, instance.getMaxBlockSize()), audio);
    pumpMessages (10);
    waitForDeferredChanges (instance);

    if (fromHeldChord)
    {
        setChordSound (instance);
        renderQuietly (instance, instance.getMaxBlockSize(), audio);

        // Pitch wheel 8192 is its centre and controller 64 at 127 holds the sustain pedal,
        // followed by six note-ons: eight events in all.
        instance.sendNow (juce::MidiMessage::pitchWheel (1, 8192));
        instance.sendNow (juce::MidiMessage::controllerEvent (1, 64, 127));
        for (const int note : { 48, 55, 60, 64, 67, 71 })
            instance.sendNow (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));
        counts.midiEvents += 8;
        renderQuietly (instance, (int) (chordSeconds * rate), audio);

        // The level is taken over the last 0.1 s of the half-second chord.
        tail.chordDb = measureEnd (audio, (int) (0.1 * rate)).first;
        if (tail.chordDb < chordMinimumDb)
            throw ValidationFailure (shared.stage + ": the held chord plays at " + formatDecibels (tail.chordDb) +
                                     " dBFS RMS, below " + formatDecibels (chordMinimumDb));
    }
    else
    {
        renderQuietly (instance, 2 * juce::jmax (1, instance.getMaxBlockSize()), audio);
    }

    // An injected fault "held" skips "Panic" after the chord, leaving it to ring so that the
    // silence check fails.
    if (! (fromHeldChord && settings.injectedFault == "held"))
        pressPanic (instance);

    // renderQuietly resizes audio to the decay's length, so only the decay is measured.
    renderQuietly (instance, decaySamples (rate), audio);
    // The levels are kept in tail for the summary, chord or random by which case ran.
    const auto [rmsDb, peakDb] = requireSilence (audio, rate, "\"Panic\"");
    (fromHeldChord ? tail.chordRmsDb : tail.randomRmsDb) = rmsDb;
    (fromHeldChord ? tail.chordPeakDb : tail.randomPeakDb) = peakDb;
    instance.forgetNotes();
}

void PluginValidator::pressPanic (ValidatedInstance& instance)
{
    // With panicBySingleValue set, the instance's own panic call is used in place of pressing the
    // parameter.
    if (settings.panicBySingleValue)
    {
        instance.panic();
        return;
    }

    // Like a button: pressed, then released a block later. Hosts and the
    // plug-in's wrappers pass on changed values only, and the value the host
    // shows can differ from the plug-in's; of the two values at least one
    // is a change.
    instance.setParameter ("Panic", 1.0f);
    juce::AudioBuffer<float> audio;
    // One block lies between pressing and releasing.
    renderQuietly (instance, juce::jmax (1, instance.getMaxBlockSize()), audio);
    instance.setParameter ("Panic", 0.0f);
}

std::pair<double, double> PluginValidator::requireSilence (const juce::AudioBuffer<float>& audio, double rate,
                                                           const juce::String& after)
{
    // The limits are the tail limits; the message reports the whole buffer's length in seconds.
    const auto [rmsDb, peakDb] = measureEnd (audio, (int) (tailSeconds * rate));
    if (rmsDb > tailRmsLimitDb || peakDb > tailPeakLimitDb)
        throw ValidationFailure (shared.stage + ": " + juce::String ((double) audio.getNumSamples() / rate, 1) +
                                 " s after " + after + " the last half second is at " + formatDecibels (rmsDb) +
                                 " dBFS RMS and " + formatDecibels (peakDb) + " dBFS peak (at most " +
                                 formatDecibels (tailRmsLimitDb) + " and " + formatDecibels (tailPeakLimitDb) + ")");
    return { rmsDb, peakDb };
}

void PluginValidator::arpeggioAfterPanic (double rate, int blockSize)
{
    enter ("panic", " after a held arpeggio, then a new ARP Mode");

    // An instance of its own, which no MIDI has reached yet: a program change
    // or learned controller from the random run still on its way would switch
    // the arpeggiator off (a loaded machine can hold the plug-in's message
    // thread back for a while), and the run leaves the sync sources, the rate
    // and the controller map anywhere. Every setting it plays by is set here.
    auto instance = create (rate, blockSize);
    // Set up before any note is sent: the chord sound, then the arpeggiator settings on top of it.
    instance->prepare (rate, blockSize, true);
    setChordSound (*instance);
    const std::pair<const char*, float> arpeggio[] = {
        { "ARP Settings Lock", 0.0f },  { "ARP Enabled", 1.0f },
        { "ARP Sync", 0.0f },           { "MIDI Channel 16 Trigger", 0.0f },
        { "MIDI Clock Trigger", 0.0f }, { "Host Sync", 0.0f },
        { "ARP Rate", 0.5f },           { "ARP Mode", 0.5f },
        { "ARP Range", 0.0f },          { "ARP Special Mode", 0.0f },
    };
    for (const auto& [name, value] : arpeggio)
        instance->setParameter (name, value);
    juce::AudioBuffer<float> audio;
    renderQuietly (*instance, blockSize, audio);

    // Three notes held for half a second, then released; the level is measured half a second after
    // the note-offs, so the arpeggio must still sound with the keys up.
    for (const int note : { 48, 55, 60 })
        instance->sendNow (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));
    renderQuietly (*instance, (int) (chordSeconds * rate), audio);
    for (const int note : { 48, 55, 60 })
        instance->sendNow (juce::MidiMessage::noteOff (1, note));
    counts.midiEvents += 6;
    renderQuietly (*instance, (int) (chordSeconds * rate), audio);
    if (const auto level = measureEnd (audio, (int) (0.1 * rate)).first; level < chordMinimumDb)
        throw ValidationFailure (shared.stage + ": the held arpeggio plays at " + formatDecibels (level) +
                                 " dBFS RMS, below " + formatDecibels (chordMinimumDb));

    // Half a second passes after "Panic" before the mode change.
    pressPanic (*instance);
    renderQuietly (*instance, (int) (chordSeconds * rate), audio);

    // A new arpeggio mode must not bring back what "Panic" stopped.
    instance->setParameter ("ARP Mode", 0.0f);
    renderQuietly (*instance, blockSize, audio);
    instance->setParameter ("ARP Mode", 1.0f);
    renderQuietly (*instance, decaySamples (rate), audio);
    requireSilence (audio, rate, "\"Panic\" and a new ARP Mode");
    instance->release();
}

//==============================================================================
juce::String PluginValidator::summarise (bool passed, double seconds) const
{
    juce::String line;
    // One line of key=value pairs; the tail levels are printed as random/chord.
    line << "validate " << (passed ? "ok" : "FAIL") << " format=" << formatName << " seed=" << settings.seed
         << " instances=" << counts.instances << " prepares=" << counts.prepares << " blocks=" << counts.blocks
         << " bypassedBlocks=" << counts.bypassedBlocks << " samples=" << counts.samples
         << " parameterSets=" << counts.parameterSets << " midiEvents=" << counts.midiEvents
         << " midiOutEvents=" << counts.midiOutEvents << " stateRoundTrips=" << counts.stateRoundTrips
         << " damagedStates=" << counts.damagedStates << " peakDb=" << formatDecibels (toDecibels (check.getPeak()))
         << " chordDb=" << formatDecibels (tail.chordDb) << " tailRmsDb=" << formatDecibels (tail.randomRmsDb) << "/"
         << formatDecibels (tail.chordRmsDb) << " tailPeakDb=" << formatDecibels (tail.randomPeakDb) << "/"
         << formatDecibels (tail.chordPeakDb) << " seconds=" << juce::String (seconds, 1);
    return line;
}
