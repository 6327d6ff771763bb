#pragma once

#include "HostPlayHead.h"
#include "OutputCheck.h"
#include "RandomMidiSource.h"
#include "ValidationCounts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// One plug-in instance driven the way a host drives it, with every block it
// renders checked: random MIDI, random parameter values between blocks and
// between the parts of a split block, transport, state. Throws
// ValidationFailure when a check does not hold.
class ValidatedInstance
{
public:
    // What the instances of one validation share.
    struct Shared
    {
        juce::Random& random;
        ValidationCounts& counts;
        OutputCheck& check;
        bool rawMidi; // the format hands MIDI over as raw bytes, broken ones included
        juce::String injectedFault;
        juce::String stage; // where the validation is, for failure messages
    };

    struct Block
    {
        int numSamples = 0;
        double midiEventsPerSecond = 0.0;
        double parameterSetsPerSecond = 0.0;
        bool allowSplit = false; // the host may cut the block at automation points
        bool bypassed = false;   // through processBlockBypassed
        bool noiseInput = false; // otherwise silent inputs
        bool checkAudio = true;  // off while a damaged state may hold any value
    };

    ValidatedInstance (std::unique_ptr<juce::AudioPluginInstance> instance, Shared& shared);
    ~ValidatedInstance();

    // releaseFirst: releaseResources before preparing again, as most hosts do;
    // some prepare a playing instance again without it.
    void prepare (double sampleRate, int maxBlockSize, bool releaseFirst);
    void release();
    bool isPrepared() const { return prepared; }
    double getSampleRate() const { return sampleRate; }
    int getMaxBlockSize() const { return maxBlockSize; }

    // Renders and checks one block; the output stays readable until the next.
    void render (const Block& block);
    const juce::AudioBuffer<float>& getOutput() const { return buffer; }
    const juce::AudioBuffer<float>& getInput() const { return input; }

    // Note-ons at the next block's start.
    void holdNotes (int count);
    void sendNow (const juce::MidiMessage& message) { pending.addEvent (message, 0); }
    void forgetNotes() { midiSource.forgetNotes(); }
    void sendDeferredChanges (bool send) { midiSource.setWithoutDeferredChanges (! send); }
    void sendBrokenMidi (bool send) { midiSource.setBrokenMessages (send); }

    void setRandomParameters (int count);
    // Parameters that random values leave alone for a while (by name; none by default).
    void holdBack (const juce::StringArray& names);
    void setParameter (const juce::String& name, float value);

    // Resets every voice through the plug-in's "Panic" parameter. Hosts pass
    // on only changed values, so the value moves to the far end from where it is.
    void panic();

    juce::AudioProcessorParameter* getBypassParameter() const { return instance->getBypassParameter(); }

    // A playing 4/4 transport at bpm; none when bpm is 0.
    void setTransport (double bpm);
    void setNonRealtime (bool offline) { instance->setNonRealtime (offline); }

    juce::MemoryBlock getState();
    void setState (const juce::MemoryBlock& state);

    juce::AudioPluginInstance& getInstance() { return *instance; }

private:
    juce::AudioProcessorParameter* findParameter (const juce::String& name) const;
    void renderPart (int start, int numSamples, juce::MidiBuffer& events, const Block& block);
    void fail (const juce::String& problem) const;

    std::unique_ptr<juce::AudioPluginInstance> instance;
    Shared& shared;
    RandomMidiSource midiSource;
    std::vector<juce::AudioProcessorParameter*> ownParameters;
    std::vector<juce::AudioProcessorParameter*> heldBack;
    std::unique_ptr<HostPlayHead> playHead;
    juce::AudioBuffer<float> buffer;
    juce::AudioBuffer<float> input;
    juce::MidiBuffer midi;
    juce::MidiBuffer partMidi;
    juce::MidiBuffer pending;
    juce::int64 position = 0;
    double bpm = 0.0;
    double sampleRate = 0.0;
    int maxBlockSize = 0;
    int numChannels = 2;
    bool prepared = false;
    bool injected = false;
};
