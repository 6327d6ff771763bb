#include "KivCore.h"

#include "ParameterApplier.h"
#include "ParameterChangedMessage.h"
#include "ParameterTable.h"
#include "XmlNumber.h"

#include <cmath>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// A channel message must be complete and its data bytes 7-bit; raw
// transports (LV2) can hand over anything.
bool isWellFormed (const juce::MidiMessage& m)
{
    const auto* data = m.getRawData();
    const int size = m.getRawDataSize();
    if (size < 1)
        return false;
    if (data[0] >= 0xf0)
        return true;
    if (size < juce::MidiMessage::getMessageLengthFromFirstByte (data[0]))
        return false;
    for (int i = 1; i < size; ++i)
        if (data[i] >= 0x80)
            return false;
    return true;
}

bool isOn (const float* parameters, int index)
{
    return parameters[index] > 0.5f;
}
} // namespace

KivCore::KivCore()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    program = std::make_unique<Program>();
    const double hostRate = getSampleRate();
    engineSampleRate = hostRate > 0.0 ? (float) hostRate : 44100.0f;
    midiOut = std::make_unique<MidiOutBuffer>();
    engine = std::make_unique<SynthEngine> (engineSampleRate, midiOut.get());

    // The export writes only into a missing folder; parsing the bank costs
    // tens of milliseconds, which hosts scanning plug-ins would pay every time.
    if (! juce::File (settings.getPresetDirectory()).exists())
        if (auto bank = PresetFiles::loadFactoryBank())
            settings.exportFactoryPresets (*bank);

    setCurrentProgram (0);
    program->setParameter (midilearn, 0.0f);
    lastTouchedParameter = 0;
    lastBpm = 120.0f;
    messageGuard = std::make_shared<MessageGuard>();
    notifier = std::make_unique<AutomationNotifier> (*this, getCallbackLock(), messageGuard);
    notifier->startThread();
    setCurrentProgramPath ({});
}

KivCore::~KivCore()
{
    messageGuard->close();
    notifier.reset();
}

bool KivCore::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto input = layout.getMainInputChannelSet();
    return layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo() &&
           (input == juce::AudioChannelSet::stereo() || input.isDisabled());
}

juce::AudioProcessorEditor* KivCore::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

//==============================================================================
const juce::String KivCore::getParameterName (int index)
{
    return ParameterTable::isValidIndex (index) ? juce::String (ParameterTable::get (index).displayName)
                                                : juce::String();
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

    program->setParameter (index, value);

    // At most one of the three sync sources is on; the others are cleared first.
    if (value > 0.0f)
    {
        switch (index)
        {
            case miditriggerarp16sync:
                setParameter (hostsync, 0.0f);
                setParameter (midiclocksync, 0.0f);
                break;
            case midiclocksync:
                setParameter (miditriggerarp16sync, 0.0f);
                setParameter (hostsync, 0.0f);
                break;
            case hostsync:
                setParameter (miditriggerarp16sync, 0.0f);
                setParameter (midiclocksync, 0.0f);
                break;
            default: break;
        }
    }

    {
        const juce::ScopedLock lock (getCallbackLock());
        ParameterApplier::apply (*engine, index, value, program->getParameter (arprate));
    }

    lastTouchedParameter = index;
    sendChangeMessage();
}

void KivCore::setCurrentProgram (int)
{
    for (int j = 0; j < numParameters; ++j)
    {
        if (j == panic)
            continue;
        setParameter (j, program->getParameter (j));
        setParameterNotifyingHost (j, program->getParameter (j));
    }

    {
        const juce::ScopedLock lock (getCallbackLock());
        engine->voiceAllocator->resetFilters();
        engine->arpeggiator->resetFilters();
    }
    sendChangeMessage();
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

//==============================================================================
void KivCore::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // The wrappers already hold this re-entrant lock; taking it here covers the
    // rate and tempo changes too when a caller does not.
    const juce::ScopedLock lock (getCallbackLock());
    const juce::ScopedNoDenormals noDenormals;

    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    followHost();

    auto iterator = midiMessages.cbegin();
    const auto end = midiMessages.cend();
    readNextEvent (iterator, end);

    if (getTotalNumOutputChannels() == 2 && buffer.getNumChannels() >= 2)
    {
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (1);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            handleMidiEvents (iterator, end, i);
            engine->processSample (left[i], right[i]);
            ++midiOut->samplePosition;
        }
    }

    midiMessages.clear();
    for (const auto metadata : midiOut->events)
        if (metadata.samplePosition < midiOut->samplePosition)
            midiMessages.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    midiOut->events.clear();
    midiOut->samplePosition = 0;
}

void KivCore::followHost()
{
    const double hostRate = getSampleRate();
    if (std::isfinite (hostRate) && hostRate > 0.0 && hostRate != (double) engineSampleRate)
    {
        engineSampleRate = (float) hostRate;
        engine->setSampleRate (engineSampleRate);
        setCurrentProgram (0);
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
    if (! (std::isfinite (positionInfo.bpm) && positionInfo.bpm > 0.0))
        return;

    const float* p = engine->params->parameters;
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

void KivCore::readNextEvent (juce::MidiBufferIterator& iterator, const juce::MidiBufferIterator& end)
{
    hasNextEvent = iterator != end;
    if (! hasNextEvent)
        return;
    nextEvent = *iterator;
    nextEventPosition = nextEvent.samplePosition;
    ++iterator;
}

void KivCore::handleMidiEvents (juce::MidiBufferIterator& iterator, const juce::MidiBufferIterator& end,
                                int sampleIndex)
{
    while (hasNextEvent && nextEventPosition <= sampleIndex)
    {
        currentEvent = nextEvent;
        readNextEvent (iterator, end);
        dispatch (currentEvent);
    }
}

void KivCore::dispatch (const juce::MidiMessageMetadata& event)
{
    // Everything the processor acts on is three bytes at the most; longer
    // messages (system exclusive) are ignored.
    if (event.numBytes >= 1 && event.numBytes <= 3)
        dispatch (juce::MidiMessage (event.data, event.numBytes));
}

void KivCore::dispatch (const juce::MidiMessage& m)
{
    if (! isWellFormed (m))
        return;

    const float* p = engine->params->parameters;
    auto& arp = *engine->arpeggiator;
    auto& clock = arp.clock;
    const bool channel16Triggers =
        isOn (p, miditriggerarp16sync) && isOn (p, arpenabled) && isOn (p, arpsyncenabled) && m.getChannel() == 16;

    if (m.isMidiStop() || (m.isController() && (m.isAllNotesOff() || m.isAllSoundOff())))
    {
        engine->voiceAllocator->reset();
        arp.reset();
    }
    else if (m.isMidiStart() || m.isMidiContinue())
    {
        if (isOn (p, midiclocksync))
            clock.midiClockCounter = 0;
    }
    else if (m.isMidiClock())
    {
        if (isOn (p, midiclocksync))
        {
            const int ticksPerStep = std::max (1, (int) (1.0 / clock.multiplier * 6.0));
            clock.midiClockCounter = (clock.midiClockCounter + 1) % ticksPerStep;
            if (clock.midiClockCounter == 0)
                clock.stepTrigger = true;
        }
    }
    else if (m.isSustainPedalOn() || m.isSustainPedalOff())
    {
        const bool pedalDown = m.isSustainPedalOn();
        if (isOn (p, arpenabled))
        {
            arp.setHold (pedalDown || isOn (p, voicehold));
        }
        else if (pedalDown != engine->voiceAllocator->sustain)
        {
            engine->voiceAllocator->sustain = pedalDown;
            engine->voiceAllocator->setSustained (pedalDown);
        }
    }
    else if (m.isController())
    {
        handleController (m.getControllerNumber(), m.getControllerValue());
    }
    else if (m.isNoteOn())
    {
        if (channel16Triggers)
        {
            arp.triggerVelocity = m.getFloatVelocity();
            clock.stepTrigger = true;
        }
        else
        {
            engine->noteOn (m.getNoteNumber(), m.getFloatVelocity());
        }
    }
    else if (m.isNoteOff())
    {
        if (! channel16Triggers)
            engine->noteOff (m.getNoteNumber());
    }
    else if (m.isPitchWheel())
    {
        engine->params->pitchBend = (float) (m.getPitchWheelValue() - 8192) / 8191.5f;
    }
    else if (m.isProgramChange())
    {
        if (! settings.isMidiProgramChangeDisabled())
            notifier->enqueueParameterChange ({ 0, 0.0f, true, m.getProgramChangeNumber() });
    }
}

void KivCore::handleController (int controller, int value)
{
    if (program->getParameter (midilearn) > 0.0f)
    {
        const int learned = lastTouchedParameter;
        for (int c = 0; c < Program::midiMapSize; ++c)
            if (program->getMidiMapEntry (c) == learned)
                program->setMidiMapEntry (c, 0);
        program->setMidiMapEntry (controller, learned);
    }

    const int index = program->getMidiMapEntry (controller);
    if (index < 1 || index > numParameters - 1)
        return;

    const float v = (float) value / 127.0f;
    if (isNonRealtime())
        setParameter (index, v);
    else
        notifier->enqueueParameterChange ({ index, v, false, 0 });
}

//==============================================================================
void KivCore::handleMessage (const juce::Message& message)
{
    const auto* changed = dynamic_cast<const ParameterChangedMessage*> (&message);
    if (changed == nullptr)
        return;

    const auto& change = changed->change;
    if (! change.isProgramChange)
    {
        setParameterNotifyingHost (change.parameterIndex, change.value);
        return;
    }

    PresetFiles::loadPresetByIndex (change.programNumber, *this);
    setCurrentProgram (0);
}

//==============================================================================
juce::XmlElement KivCore::createStateXml (const juce::String& name)
{
    juce::XmlElement root ("kiv");
    root.setAttribute ("curprogram", 0);
    root.setAttribute ("version", XmlNumber::format (1.1));

    if (name.isNotEmpty())
        changeProgramName (0, name);

    auto programElement = std::make_unique<juce::XmlElement> ("program");
    program->writeToXml (*programElement);
    programElement->addChildElement (engine->params->createTuningTableXml().release());
    programElement->addChildElement (engine->params->voiceTunings.createXml().release());

    root.createNewChildElement ("programs")->addChildElement (programElement.release());
    program->createMidiMapXml (root);
    return root;
}

void KivCore::restoreStateFromXml (const juce::XmlElement* root, const juce::String& name)
{
    {
        const juce::ScopedLock lock (getCallbackLock());
        engine->params->voiceTunings.reset();
    }

    if (root != nullptr && root->hasTagName ("kiv"))
    {
        const auto version = (float) XmlNumber::read (*root, "version", 1.0);
        if (const auto* programs = root->getChildByName ("programs"))
        {
            const int count = programs->getNumChildElements();
            if (count == 0)
                return;

            const int n = root->getIntAttribute ("curprogram", 0);
            const auto* chosen = programs->getChildElement (n >= 1 && n <= count - 1 ? n : 0);

            program->restoreFromXml (*chosen, version);
            if (name.isNotEmpty())
                changeProgramName (0, name);
            {
                const juce::ScopedLock lock (getCallbackLock());
                engine->params->restoreTuningTableFromXml (*chosen);
                engine->params->voiceTunings.restoreFromXml (*chosen);
            }
            setCurrentProgram (0);
        }
        program->restoreMidiMapFromXml (*root);
    }

    sendChangeMessage();
}

void KivCore::getStateInformation (juce::MemoryBlock& destData)
{
    copyXmlToBinary (createStateXml ({}), destData);
}

void KivCore::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    getStateInformation (destData);
}

void KivCore::setStateInformation (const void* data, int sizeInBytes)
{
    const auto root = PresetFiles::parseBinaryDocument (data, sizeInBytes);
    restoreStateFromXml (root.get(), {});
}

void KivCore::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes);
}

//==============================================================================
void KivCore::loadPresetFile (const juce::File& file)
{
    const auto root = PresetFiles::readDocumentFile (file);
    program->setPath (file.getFullPathName());
    if (root != nullptr)
        restoreStateFromXml (root.get(), file.getFileNameWithoutExtension());
}

void KivCore::setPresetDirectory (const juce::String& folder)
{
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
