/*
 * Builds one synth instance and routes every host call to it. Each parameter change is checked
 * against the parameter table, stored in the program record and then applied to the engine under
 * the callback lock. Each block first follows the host's sample rate and tempo. It then alternates
 * between dispatching the block's MIDI and rendering up to the next event, and finally hands the
 * engine's MIDI output back to the host. Messages posted by the notifier thread come back through
 * handleMessage to announce, set or load programs. Saved and restored state passes through the
 * state document.
 */
#include "KivCore.h"

#include "DocumentFiles.h"
#include "KivComponent.h"
#include "ParameterApplier.h"
#include "ParameterChangedMessage.h"
#include "ParameterTable.h"

#include <algorithm>
#include <cmath>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

KivCore::KivCore()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // Order matters here: midiOut must exist before the engine that keeps its pointer, and the
    // program and engine must exist before the state document that references them.
    program = std::make_unique<Program>();
    const double hostRate = getSampleRate();
    // The host may not have set a rate yet, so the engine starts at the same default as
    // engineSampleRate. followHost replaces it with the host's rate once one arrives.
    engineSampleRate = hostRate > 0.0 ? hostRate : 44100.0;
    midiOut = std::make_unique<MidiOutBuffer>();
    engine = std::make_unique<SynthEngine> ((float) engineSampleRate, midiOut.get());
    stateDocument = std::make_unique<StateDocument> (*this, *program, *engine->params);

    // The export writes only into a missing folder; parsing the bank costs
    // tens of milliseconds, which hosts scanning plug-ins would pay every time.
    settings.removeAbandonedExports();
    // Cleared-out leftovers are removed on every start, but the bank is parsed only when the
    // preset folder is missing.
    if (settings.mayWantFactoryPresets())
        if (auto bank = PresetFiles::loadFactoryBank())
            settings.exportFactoryPresets (*bank);

    // The notifier does not exist yet, so clearSyncSource skips announcing any sync source this
    // first application switches off.
    setCurrentProgram (0);
    // This is written to the record only, so every instance starts with MIDI learn off.
    program->setParameter (midilearn, 0.0f);
    lastTouchedParameter = 0;
    lastBpm = 120.0f;
    // The guard is created before the notifier that shares it, and the dispatcher comes after the
    // notifier because it holds a reference to it.
    messageGuard = std::make_shared<MessageGuard>();
    notifier = std::make_unique<AutomationNotifier> (*this, getCallbackLock(), messageGuard);
    midiDispatcher =
        std::make_unique<MidiDispatcher> (*this, *engine, *program, settings, *notifier, lastTouchedParameter);
    notifier->startThread();
    setCurrentProgramPath ({});
}

KivCore::~KivCore()
{
    // Closing the guard first means no queued message is handled from here on. The notifier is
    // then destroyed explicitly, ahead of the members declared before it that it could otherwise
    // outlive.
    messageGuard->close();
    notifier.reset();
}

bool KivCore::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto input = layout.getMainInputChannelSet();
    // Only a stereo output is accepted, and the input must be stereo or switched off; a mono
    // output, for example, is refused.
    return layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo() &&
           (input == juce::AudioChannelSet::stereo() || input.isDisabled());
}

juce::AudioProcessorEditor* KivCore::createEditor()
{
    return new KivComponent (*this);
}

//==============================================================================
const juce::String KivCore::getParameterName (int index)
{
    // An index outside the table gets an empty name instead of reaching the table.
    if (! ParameterTable::isValidIndex (index))
        return {};
    // VST3 hosts require a title for every parameter; other formats show the table's name.
    return wrapperType == wrapperType_VST3 ? ParameterTable::getTitle (index)
                                           : juce::String (ParameterTable::get (index).displayName);
}

juce::String KivCore::getParameterID (int index)
{
    return ParameterTable::isValidIndex (index) ? juce::String (ParameterTable::get (index).identifier)
                                                : juce::String();
}

float KivCore::getParameter (int index)
{
    return ParameterTable::isValidIndex (index) ? program->getParameter (index) : 0.0f;
}

const juce::String KivCore::getParameterText (int index)
{
    return ParameterTable::isValidIndex (index) ? ParameterTable::getValueText (index, program->getParameter (index))
                                                : juce::String();
}

bool KivCore::isMetaParameter (int index) const
{
    return ParameterTable::isValidIndex (index) && ParameterTable::get (index).meta;
}

void KivCore::setParameter (int index, float value)
{
    // Nothing outside the table, and no value that is not a number, reaches the sound.
    if (! ParameterTable::isValidIndex (index) || ! std::isfinite (value))
        return;

    // The value is stored before the sync check, so clearSyncSource sees this source as on. For
    // example, with midiclocksync at 1, setting hostsync to 1 calls setParameter (midiclocksync,
    // 0). That inner call does not enter the switch because its value is 0, and the host is told
    // later because the source was on.
    program->setParameter (index, value);

    // At most one of the three sync sources is on; the others are cleared first.
    if (value > 0.0f)
    {
        switch (index)
        {
            case miditriggerarp16sync:
                clearSyncSource (hostsync);
                clearSyncSource (midiclocksync);
                break;
            case midiclocksync:
                clearSyncSource (miditriggerarp16sync);
                clearSyncSource (hostsync);
                break;
            case hostsync:
                clearSyncSource (miditriggerarp16sync);
                clearSyncSource (midiclocksync);
                break;
            default: break;
        }
    }

    {
        const juce::ScopedLock lock (getCallbackLock());
        // This runs under the lock so the engine is never changed in the middle of a rendered
        // stretch.
        ParameterApplier::apply (*engine, index, value, program->getParameter (arprate));
    }

    // handleController reads this index when MIDI learn is on. A nested clearSyncSource call sets
    // it too, but this outer assignment runs last.
    lastTouchedParameter = index;
    changeRelay.requestBroadcast();
}

// The host did not set a sync source that another one switched off, so it is
// told later, from the message thread: the caller may be the audio thread, or
// inside a host call that ignores notifications.
void KivCore::clearSyncSource (int index)
{
    // The state is read before it is cleared, so clearing a source that is already off announces
    // nothing.
    const bool wasOn = program->getParameter (index) != 0.0f;
    setParameter (index, 0.0f);
    if (wasOn && notifier != nullptr)
        notifier->announceToHost (index);
}

void KivCore::setCurrentProgram (int)
{
    // Only one program exists, so the index is ignored.
    applyProgram (true);
}

void KivCore::applyProgram (bool announceToHost)
{
    for (int j = 0; j < numParameters; ++j)
    {
        // Panic is skipped, so reapplying a program never passes its stored panic value to the
        // engine.
        if (j == panic)
            continue;
        // Each value goes through setParameter, so sync exclusivity and the engine update apply
        // exactly as for a host change.
        setParameter (j, program->getParameter (j));
        if (announceToHost)
            setParameterNotifyingHost (j, program->getParameter (j));
    }

    {
        const juce::ScopedLock lock (getCallbackLock());
        // Filter state is reset only after all values are in place.
        engine->voiceAllocator->resetFilters();
        engine->arpeggiator->resetFilters();
    }
    changeRelay.requestBroadcast();
}

void KivCore::setTuningTable (const std::array<float, EngineParameters::numNotes>& table)
{
    const juce::ScopedLock lock (getCallbackLock());
    // Copies exactly numNotes values. Under the lock, a block sees either the old table or the new
    // one, never a mix.
    std::copy (table.begin(), table.end(), engine->params->tuningTable);
}

juce::String KivCore::getLfoRateText()
{
    const juce::ScopedLock lock (getCallbackLock());
    return engine->getLfoRateText();
}

juce::String KivCore::getArpRateText()
{
    const juce::ScopedLock lock (getCallbackLock());
    return engine->getArpRateText();
}

void KivCore::setVoiceTuning (int record, const VoiceTuning& tuning)
{
    if (! juce::isPositiveAndBelow (record, VoiceTuningTable::count))
        return;
    const juce::ScopedLock lock (getCallbackLock());
    engine->params->voiceTunings[record] = tuning;
}

//==============================================================================
void KivCore::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // The wrappers already hold this re-entrant lock; taking it here covers the
    // rate and tempo changes too when a caller does not.
    const juce::ScopedLock lock (getCallbackLock());
    const juce::ScopedNoDenormals noDenormals;

    // Output channels without a matching input are cleared. With the input disabled, both output
    // channels start from silence.
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    // Runs before any MIDI is dispatched, so rate and tempo changes apply to the whole block.
    followHost();

    midiDispatcher->beginBlock (midiMessages);

    if (getTotalNumOutputChannels() == 2 && buffer.getNumChannels() >= 2)
    {
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (1);
        const int numSamples = buffer.getNumSamples();
        // The engine renders the stretches between events in one go.
        for (int i = 0; i < numSamples;)
        {
            handleMidiEvents (i);
            // jmax guarantees at least one sample per pass, so the loop advances even when the
            // reported position is at or before i.
            const int next = juce::jmax (i + 1, midiDispatcher->nextEventBefore (numSamples));
            engine->processBlock (left + i, right + i, next - i);
            i = next;
        }
    }

    midiMessages.clear();
    // Only events before the engine's write position are passed on. The buffer and position are
    // then reset for the next block.
    for (const auto metadata : midiOut->events)
        if (metadata.samplePosition < midiOut->samplePosition)
            midiMessages.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    midiOut->events.clear();
    midiOut->samplePosition = 0;
}

void KivCore::followHost()
{
    const double hostRate = getSampleRate();
    // The rates are compared as doubles, so a rate that float cannot hold exactly does not reapply
    // the program on every block.
    if (std::isfinite (hostRate) && hostRate > 0.0 && hostRate != engineSampleRate)
    {
        engineSampleRate = hostRate;
        engine->setSampleRate ((float) hostRate);
        // The values stay as they are, so the host needs no news of them; on
        // this thread it would cost the listeners' locks.
        applyProgram (false);
    }

    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return;
    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return;

    // What the host leaves out reads as 0, so an unknown tempo changes nothing.
    positionInfo = {};
    positionInfo.bpm = position->getBpm().orFallback (0.0);
    positionInfo.isPlaying = position->getIsPlaying();
    positionInfo.ppqPosition = position->getPpqPosition().orFallback (0.0);
    const auto signature = position->getTimeSignature();
    positionInfo.timeSigNumerator = signature.hasValue() ? signature->numerator : 0;
    positionInfo.timeSigDenominator = signature.hasValue() ? signature->denominator : 0;
    // A missing or invalid tempo returns here and leaves the engine's tempo as it was.
    if (! (std::isfinite (positionInfo.bpm) && positionInfo.bpm > 0.0))
        return;

    const float* p = engine->params->parameters;
    // While host sync is on and the transport plays, the engine takes the host's position.
    // Otherwise, a change such as 120 to 128 bpm updates the tempo, arp rate and LFO rate once,
    // and later blocks at 128 skip this.
    if (p[hostsync] > 0.0f && positionInfo.isPlaying)
    {
        engine->setHostPosition (positionInfo);
    }
    else if (positionInfo.bpm != (double) lastBpm)
    {
        lastBpm = (float) positionInfo.bpm;
        engine->params->bpm = lastBpm;
        engine->setArpRate (p[arprate]);
        engine->lfoModule->updateRate();
    }
}

//==============================================================================
void KivCore::handleMessage (const juce::Message& message)
{
    // Messages of any other type are ignored.
    const auto* changed = dynamic_cast<const ParameterChangedMessage*> (&message);
    if (changed == nullptr)
        return;

    const auto& change = changed->change;
    if (change.isAnnouncement)
    {
        // Announcements come from clearSyncSource and pass the value already stored on to
        // listeners.
        sendParamChangeMessageToListeners (change.parameterIndex, getParameter (change.parameterIndex));
        return;
    }
    if (! change.isProgramChange)
    {
        setParameterNotifyingHost (change.parameterIndex, change.value);
        return;
    }

    // Program changes come from MIDI. Preset n is loaded from the folder list, then every value is
    // reapplied and announced to the host.
    loadPresetByIndex (change.programNumber);
    setCurrentProgram (0);
}

//==============================================================================
juce::XmlElement KivCore::createStateXml (const juce::String& name)
{
    if (name.isNotEmpty())
        changeProgramName (0, name);
    return stateDocument->create();
}

void KivCore::restoreStateFromXml (const juce::XmlElement* root, const juce::String& name)
{
    // Listeners are told only when the restore succeeds.
    if (stateDocument->restore (root, name))
        changeRelay.requestBroadcast();
}

void KivCore::getStateInformation (juce::MemoryBlock& destData)
{
    copyXmlToBinary (createStateXml ({}), destData);
}

void KivCore::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    // With a single program, the current program's state is the whole state.
    getStateInformation (destData);
}

void KivCore::setStateInformation (const void* data, int sizeInBytes)
{
    const auto root = DocumentFiles::parseBinaryDocument (data, sizeInBytes);
    // A failed parse passes null, and the state document decides what to do with it.
    restoreStateFromXml (root.get(), {});
}

void KivCore::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes);
}

//==============================================================================
void KivCore::loadPresetFile (const juce::File& file)
{
    const auto root = DocumentFiles::readDocumentFile (file);
    // The path is recorded even when the file cannot be read.
    program->setPath (file.getFullPathName());
    if (root != nullptr)
        restoreStateFromXml (root.get(), file.getFileNameWithoutExtension());
}

void KivCore::loadPresetByIndex (int n)
{
    // The preset folder is scanned again on every call.
    const auto presets = findPresetFiles();
    if (juce::isPositiveAndBelow (n, presets.size()))
        loadPresetFile (presets.getReference (n));
}

void KivCore::setPresetDirectory (const juce::String& folder)
{
    // The directory changes only when the factory bank can be loaded.
    if (auto bank = PresetFiles::loadFactoryBank())
        settings.setPresetDirectory (folder, *bank);
}

void KivCore::saveDefaultPreset()
{
    settings.saveDefaultPreset (createStateXml ({}));
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KivCore();
}
