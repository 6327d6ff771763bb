#pragma once

#include "AutomationNotifier.h"
#include "ChangeRelay.h"
#include "MessageGuard.h"
#include "MidiDispatcher.h"
#include "MidiOutBuffer.h"
#include "PresetFiles.h"
#include "Program.h"
#include "SettingsStore.h"
#include "StateDocument.h"
#include "SynthEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

// The object a host reaches: owns the program record, the engine, the MIDI-out
// buffer, the notifier thread and the settings store of one instance.
//
// Thread safety: every engine change that parameter application makes runs
// under the processor's callback lock, which the audio thread holds while it
// renders; stored values and the controller map are atomics, so hosts may read
// them from any thread.
class KivCore : public juce::AudioProcessor, public juce::ChangeBroadcaster, public juce::MessageListener
{
public:
    KivCore();
    ~KivCore() override;

    const juce::String getName() const override { return "KIV-SORVIK-V2"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    bool silenceInProducesSilenceOut() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    const juce::String getInputChannelName (int channelIndex) const override { return juce::String (channelIndex + 1); }
    const juce::String getOutputChannelName (int channelIndex) const override
    {
        return juce::String (channelIndex + 1);
    }
    bool isInputChannelStereoPair (int) const override { return true; }
    bool isOutputChannelStereoPair (int) const override { return true; }
    int getNumParameters() override { return numParameters; }
    const juce::String getParameterName (int index) override;
    juce::String getParameterID (int index) override;
    float getParameter (int index) override;
    const juce::String getParameterText (int index) override;
    float getParameterDefaultValue (int index) override { return getParameter (index); }
    void setParameter (int index, float value) override;
    bool isMetaParameter (int index) const override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int) override { return "default"; }
    void changeProgramName (int, const juce::String& newName) override { program->setName (newName); }

    void getStateInformation (juce::MemoryBlock& destData) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    void handleMessage (const juce::Message& message) override;

    // The state document of the current sound; a non-empty name renames it first.
    juce::XmlElement createStateXml (const juce::String& name);
    void restoreStateFromXml (const juce::XmlElement* root, const juce::String& name);

    void loadPresetFile (const juce::File& file);
    // Loads entry n of the preset list; nothing when n is outside it.
    void loadPresetByIndex (int n);
    juce::String getPresetDirectory() { return settings.getPresetDirectory(); }
    void setPresetDirectory (const juce::String& folder);
    void saveDefaultPreset();
    juce::Array<juce::File> findPresetFiles()
    {
        return PresetFiles::findPresetFiles (juce::File (getPresetDirectory()));
    }

    void setCurrentProgramPath (const juce::String& path) { program->setPath (path); }
    juce::String getCurrentProgramPath() const { return program->getPath(); }
    juce::String getCurrentProgramName() const { return program->getName(); }
    juce::String getLfoRateText();
    juce::String getArpRateText();
    EngineParameters& getEngineParameters() { return *engine->params; }
    // Puts a whole microtuning table in place between two rendered blocks.
    void setTuningTable (const std::array<float, EngineParameters::numNotes>& table);
    VoiceTuningTable& getVoiceTuningTable() { return engine->params->voiceTunings; }
    // Puts a voice-tuning record in place between two blocks, so that no voice
    // reads one half written; nothing for a record outside the table.
    void setVoiceTuning (int record, const VoiceTuning& tuning);
    void clearMidiMap() { program->clearMidiMap(); }
    SettingsStore& getSettingsStore() { return settings; }

    // For tests and tools: the objects behind the processor.
    SynthEngine& getEngine() { return *engine; }
    Program& getProgram() { return *program; }
    AutomationNotifier& getNotifier() { return *notifier; }
    int getLastTouchedParameter() const { return lastTouchedParameter.load(); }

private:
    void handleMidiEvents (int sampleIndex) { midiDispatcher->handleMidiEvents (sampleIndex); }
    void handleController (int controller, int value) { midiDispatcher->handleController (controller, value); }
    void followHost();
    void applyProgram (bool announceToHost);
    void clearSyncSource (int index);

    // Built first: the constructor reads the program-change setting before anything else.
    SettingsStore settings;
    std::unique_ptr<Program> program;
    std::unique_ptr<SynthEngine> engine;
    std::unique_ptr<AutomationNotifier> notifier;
    // The host's rate the engine runs at, exactly as the host gave it: a rate
    // that single precision cannot hold still compares equal from block to block.
    double engineSampleRate = 44100.0;
    std::atomic<int> lastTouchedParameter { 0 };
    juce::AudioPlayHead::CurrentPositionInfo positionInfo;
    float lastBpm = 120.0f;
    std::unique_ptr<MidiOutBuffer> midiOut;
    std::unique_ptr<StateDocument> stateDocument;
    std::unique_ptr<MidiDispatcher> midiDispatcher;

    // Shared with every message in flight, so none is handled once destruction has begun.
    std::shared_ptr<MessageGuard> messageGuard;

    // Change broadcasts asked for from any thread, sent from the message thread.
    ChangeRelay changeRelay { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KivCore)
};
